// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The proposals of a seed worked out from the generator's definition alone, for checking
// what the program proposes: a draw is the 32-bit Mersenne Twister's next word shifted
// right by 8, over 2^24; volume, pan, the three repeats, bar, beat, tick in that order,
// each proposal option skipping its draws.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "NoteProposer.h"
#include "clsNoteInfo.h"

namespace tabulon::testing {

class ReferenceDraws {
public:
    explicit ReferenceDraws(uint32_t seed) : twister_(seed) {}
    double next() { return double(twister_() >> 8) / 16777216.0; }

    Proposal propose(int bars, int beats, int ticks, ProposalOptions o) {
        Proposal p;
        if (!o.NormalNotes) {
            p.Volume = float(0.35 + 0.3 * next());
            p.Pan = float(2.0 * next() - 1.0);
        }
        if (!o.SingleNotes) {
            p.AllBars = next() < double(0.85f);
            p.AllBeats = next() < double(0.02f);
            p.AllTicks = next() < double(0.005f);
        }
        if (bars == 1) p.AllBars = true;
        p.Bar = int16_t(std::floor(next() * bars) + 1);
        p.Beat = int16_t(std::floor(next() * beats) + 1);
        p.Tick = int16_t(std::floor(next() * ticks) + 1);
        return p;
    }

private:
    std::mt19937 twister_;
};

inline Proposal proposalOf(const clsNoteInfo& n) {
    return {n.RootBar(), n.Beat(), n.Tick(), n.Volume(), n.Pan(), n.AllBars(), n.AllBeats(), n.AllTicks(), n.NormPos()};
}

}  // namespace tabulon::testing
