// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The feel of a new proposal. On an off-tick of a swinging rhythm it takes the rhythm's
// swing; with "Humanise Proposals" it comes slightly loose, as a player's note would: up
// to 6 % of a tick early or late and a volume up to 8 % softer or louder. The humanising
// draws come from the session's generator after the proposal's own, so that without it
// every draw is what it always was.
#pragma once

#include <cstdint>

#include "NoteProposer.h"

namespace tabulon {

class RandomSource;

inline constexpr double kHumaniseFeel = 0.06;    // of a tick, either way
inline constexpr double kHumaniseVolume = 0.08;  // of the proposed volume, either way

// Sets the proposal's feel from the rhythm's swing (percent, 0..50) when it lies on an
// off-tick of a rhythm of ticksPerBeat that can swing (a proposal repeating every tick
// takes it as the swing of its repeats instead); with humanise, then draws r1 and r2:
// feel + (2 r1 - 1) x 0.06, volume x (1 + (2 r2 - 1) x 0.08), each in double precision,
// rounded to single precision once and kept within -0.5..+0.5 and 0..1.
void GiveProposalFeel(Proposal& proposal, int16_t ticksPerBeat, int16_t swingPercent, bool humanise,
                      RandomSource& random);

}  // namespace tabulon
