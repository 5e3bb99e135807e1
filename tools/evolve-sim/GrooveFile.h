// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Target grooves for the simulated listener, read from a text file, one groove per block:
//
//   groove rock8 1 4 4          # name, bars, beats per bar, ticks per beat [, set]
//   KICK1  x.......x.......     # built-in key, then one cell per tick of one bar
//   SNARE1 ....x.......x...     #   (one bar, repeated in every bar, or the whole loop)
//
// A cell is x (a hit) or . (none); blanks and | between cells are ignored, # starts a comment.
// The set is "tune" (the default) or "heldout": grooves kept out of tuning the proposer.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "NoteProposer.h"

namespace tabulon {

struct GrooveLayer {
    std::string key;
    std::vector<bool> cells;  // every cell of the loop, bar by bar, beat by beat, tick by tick
};

struct Groove {
    std::string name;
    RhythmShape shape;
    std::string set = "tune";
    std::vector<GrooveLayer> layers;
};

class GrooveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads every groove; a line that does not fit throws GrooveFileError naming its number.
std::vector<Groove> readGrooves(std::istream& in);

}  // namespace tabulon
