// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A simulated listener who grows a hidden target groove from proposals, on the model's own
// layers and notes (never mixed: no sound). It asks for each note with the random-layer
// button (one draw from the generator picks any layer, finished or not, before the proposal
// draws) and keeps a proposal when every cell it adds lies in the target; otherwise it moves
// the note by one tick (earlier first, then later) when that makes it fit, otherwise it
// deletes it. A proposal fits when it adds at least one cell and every cell it adds is in
// the target, so the listener never keeps a wrong cell.
#pragma once

#include <memory>
#include <vector>

#include "GrooveFile.h"
#include "NoteProposer.h"
#include "clsTrack.h"

namespace tabulon {

class RandomSource;

struct ListenerOptions {
    bool moves = true;  // false: keep or delete only
    int limit = 3000;   // proposals before a run gives up
};

// One run: proposals until onset F1 >= 0.9 and until the exact groove (0: not reached within
// the limit), and the moves made on the way to the end of the run.
struct RunResult {
    int toClose = 0;
    int toExact = 0;
    int moves = 0;
    bool operator==(const RunResult&) const = default;
};

class ListenerSimulation {
public:
    explicit ListenerSimulation(const Groove& groove);

    // Clears the layers, resets proposer and runs one session with random.
    RunResult run(NoteProposer& proposer, RandomSource& random, const ListenerOptions& options);

private:
    const Groove& groove_;
    std::vector<std::unique_ptr<clsTrack>> layers_;
};

// Over many runs: the medians (an unreached run counts as the limit), the mean moves per run,
// and the share of runs that reach the exact groove within 100 proposals.
struct RunSummary {
    double medianClose = 0.0;
    double medianExact = 0.0;
    double movesPerRun = 0.0;
    double shareWithin100 = 0.0;
};
RunSummary summarize(const std::vector<RunResult>& runs, int limit);

}  // namespace tabulon
