// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrooveFile.h"

#include <sstream>

#include "WaveResources.h"

namespace tabulon {
namespace {

// Turns the text of a groove file into Groove records in a single pass over its lines. A groove
// line opens a record and fixes its shape, and each layer line after it is checked against that
// shape and added to the record opened last, so the order of lines matters. The first line that
// breaks a rule ends the read with an exception, and no partial list is returned. Whether a groove
// has layers is checked only after the last line.
bool isBuiltinKey(const std::string& key) {
    for (const Instrument& instrument : builtinInstruments())
        if (instrument.key == key) return true;
    return false;
}

}  // namespace

std::vector<Groove> readGrooves(std::istream& in) {
    std::vector<Groove> grooves;
    std::string line;
    int number = 0;
    // Captures number by reference, so the message names the line being read at the throw. It
    // never returns normally, so code after a check can rely on what was checked.
    auto fail = [&](const std::string& what) {
        throw GrooveFileError("line " + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++number;
        // Cut before the words are split, so a line holding only a comment counts as blank, yet
        // still counts in number.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "groove") {
            Groove groove;
            int bars = 0, beats = 0, ticks = 0;
            if (!(words >> groove.name >> bars >> beats >> ticks)) fail("expected: groove NAME BARS BEATS TICKS [SET]");
            std::string set, rest;
            if (words >> set) {
                if (set != "tune" && set != "heldout") fail("the set is tune or heldout, not \"" + set + "\"");
                groove.set = set;
            }
            if (words >> rest) fail("unexpected \"" + rest + "\" after the set");
            if (bars != 1 && bars != 2 && bars != 4) fail("a loop has 1, 2 or 4 bars");
            if (beats < 3 || beats > 5) fail("a bar has 3 to 5 beats");
            if (ticks != 3 && ticks != 4) fail("a beat has 3 or 4 ticks");
            // The checks above leave no value over 5, so narrowing to int16_t loses nothing.
            groove.shape = RhythmShape{int16_t(bars), int16_t(beats), int16_t(ticks)};
            grooves.push_back(groove);
            continue;
        }
        if (grooves.empty()) fail("a layer line before the first groove line");
        Groove& groove = grooves.back();
        if (!isBuiltinKey(first)) fail("\"" + first + "\" is not a built-in instrument key");
        std::string cells, part;
        while (words >> part) cells += part;
        std::string clean;
        for (char c : cells) {
            if (c == '|') continue;
            if (c != 'x' && c != 'X' && c != '.') fail(std::string("a cell is x or ., not ") + c);
            clean += c;
        }
        const size_t perBar = size_t(groove.shape.BeatsPerBar * groove.shape.TicksPerBeat);
        const size_t perLoop = perBar * size_t(groove.shape.Bars);
        if (clean.size() != perBar && clean.size() != perLoop)
            fail(std::to_string(clean.size()) + " cells; expected " + std::to_string(perBar) + " (one bar) or " +
                 std::to_string(perLoop) + " (the whole loop)");
        if (clean.find_first_of("xX") == std::string::npos) fail("a layer without a hit");
        GrooveLayer layer{first, std::vector<bool>(perLoop, false)};
        // The modulo repeats a single bar through the loop: with 16 cells given for a loop of 32,
        // cell 20 takes clean[4]. A full-length line maps each cell to itself.
        for (size_t i = 0; i < perLoop; ++i) layer.cells[i] = clean[i % clean.size()] != '.';
        groove.layers.push_back(layer);
    }
    // Layers follow their groove line, so this can be known only at the end, and the message names
    // the groove instead of a line.
    for (const Groove& g : grooves)
        if (g.layers.empty()) throw GrooveFileError("groove " + g.name + " has no layer");
    return grooves;
}

}  // namespace tabulon
