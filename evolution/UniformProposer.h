// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's own proposer: every value of a proposal drawn uniformly, in a fixed order,
// so that a session seeded with the same number proposes the same notes again.
#pragma once

#include <cstdint>

#include "NoteProposer.h"

namespace tabulon {

// A random bar index from 0 to bars - 1: the integer part of one draw times bars.
int16_t GetUnlockedBar(RandomSource& random, int16_t bars);

class UniformProposer : public NoteProposer {
public:
    // Draws, in this order: volume and pan (without Normal Notes), the bars, beats and
    // ticks repeats (without Single Notes), the bar, the beat, the tick.
    Proposal Propose(const clsTrack& layer, const RhythmShape& shape, const ProposalOptions& options,
                     RandomSource& random) override;
};

}  // namespace tabulon
