// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Synthesises every built-in sound and writes, into the folder given as its argument:
//   wave/NAME.wav    each sound as a WAV file, for listening
//   wave/sheet.png   the contact sheet of all sounds
//   waves.bin        all WAV images one after another, embedded into the library
//   WaveIndex.inc    one {name, offset, size} line per image, for the library's lookup
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "Mastering.h"
#include "SoundRecipes.h"
#include "WaveImage.h"
#include "WaveResources.h"

namespace {

namespace fs = std::filesystem;

bool writeFile(const fs::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string captionOf(std::string_view name)
{
    for (const tabulon::Instrument& i : tabulon::builtinInstruments())
        if (i.key == name)
            return std::string(i.caption);
    if (name == "ACCENT")
        return "Accent click";
    if (name == "REGULAR")
        return "Regular click";
    return {};
}

// Every instrument of the table needs exactly one recipe, and every recipe a name.
bool recipesMatchTable(const std::vector<soundgen::SoundRecipe>& recipes)
{
    bool ok = true;
    for (const tabulon::Instrument& i : tabulon::builtinInstruments()) {
        int found = 0;
        for (const soundgen::SoundRecipe& r : recipes)
            found += r.name == i.key ? 1 : 0;
        if (found != 1) {
            std::fprintf(stderr, "soundgen: %d recipes for %.*s\n", found, static_cast<int>(i.key.size()),
                         i.key.data());
            ok = false;
        }
    }
    for (const soundgen::SoundRecipe& r : recipes)
        if (captionOf(r.name).empty()) {
            std::fprintf(stderr, "soundgen: recipe %.*s has no instrument\n", static_cast<int>(r.name.size()),
                         r.name.data());
            ok = false;
        }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path outDir = argv[1];
    const fs::path waveDir = outDir / "wave";
    fs::create_directories(waveDir);

    const std::vector<soundgen::SoundRecipe> recipes = soundgen::allSoundRecipes();
    if (!recipesMatchTable(recipes))
        return 1;

    std::vector<uint8_t> blob;
    std::ostringstream index;
    std::vector<soundgen::SheetEntry> sheet;
    bool ok = true;
    for (const soundgen::SoundRecipe& r : recipes) {
        soundgen::Prng rng(soundgen::seedFor(r.name));
        soundgen::MasteringReport report;
        std::vector<int16_t> pcm = soundgen::master(r.make(rng), r.level, &report);
        if (report.cutLevelDb > -50.0)
            std::fprintf(stderr, "soundgen: note: %.*s is cut at %.0f dBFS\n",
                         static_cast<int>(r.name.size()), r.name.data(), report.cutLevelDb);
        const std::vector<uint8_t> image = soundgen::waveImage(pcm);
        ok = writeFile(waveDir / (std::string(r.name) + ".wav"), image) && ok;
        index << "{\"" << r.name << "\", " << blob.size() << ", " << image.size() << "},\n";
        blob.insert(blob.end(), image.begin(), image.end());
        sheet.push_back({std::string(r.name), captionOf(r.name), std::move(pcm)});
    }
    const std::string indexText = index.str();
    ok = writeFile(outDir / "waves.bin", blob) && ok;
    ok = writeFile(outDir / "WaveIndex.inc",
                   std::span(reinterpret_cast<const uint8_t*>(indexText.data()), indexText.size())) &&
         ok;
    ok = writeFile(waveDir / "sheet.png", soundgen::contactSheetPng(sheet)) && ok;
    if (!ok) {
        std::fprintf(stderr, "soundgen: cannot write into %s\n", outDir.string().c_str());
        return 1;
    }
    return 0;
}
