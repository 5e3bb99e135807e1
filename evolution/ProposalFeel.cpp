// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProposalFeel.h"

#include <algorithm>

#include "NoteFeel.h"
#include "Numerics.h"
#include "RandomSource.h"
#include "SinglePrecision.h"
#include "Swing.h"

namespace tabulon {

void GiveProposalFeel(Proposal& proposal, int16_t ticksPerBeat, int16_t swingPercent, bool humanise,
                      RandomSource& random) {
    // A note repeating every tick swings its off-tick repeats and keeps its own place.
    const bool everyTick = proposal.AllTicks && RhythmCanSwing(ticksPerBeat);
    proposal.RepeatSwing = everyTick ? std::clamp<int16_t>(swingPercent, 0, kMaxSwingPercent) : int16_t(0);
    proposal.NormPos = !everyTick && IsOffTick(proposal.Tick, ticksPerBeat) ? SwingFeel(swingPercent) : 0.0f;
    if (!humanise) return;
    const float r1 = random.next();
    const float r2 = random.next();
    proposal.NormPos =
        clampFeel(mixcore::to_single(double(proposal.NormPos) + (2.0 * double(r1) - 1.0) * kHumaniseFeel));
    proposal.Volume =
        clampVolume(mixcore::to_single(double(proposal.Volume) * (1.0 + (2.0 * double(r2) - 1.0) * kHumaniseVolume)));
}

}  // namespace tabulon
