// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "UniformProposer.h"

#include <cmath>

#include "RandomSource.h"
#include "SinglePrecision.h"

namespace tabulon {

namespace {

// A repeat is switched on exactly when its single-precision threshold is strictly greater
// than the draw.
constexpr float kAllBarsChance = 0.85f;
constexpr float kAllBeatsChance = 0.02f;
constexpr float kAllTicksChance = 0.005f;

// floor(draw x count) + 1 with the count as a float and the product in double, so the
// result runs from 1 to count.
int16_t gridPlace(float draw, int16_t count) {
    return int16_t(std::floor(double(draw) * double(float(count))) + 1.0);
}

}  // namespace

int16_t GetUnlockedBar(RandomSource& random, int16_t bars) {
    return int16_t(gridPlace(random.next(), bars) - 1);
}

Proposal UniformProposer::Propose(const clsTrack& /*layer*/, const RhythmShape& shape,
                                  const ProposalOptions& options, RandomSource& random) {
    Proposal p;
    if (options.NormalNotes) {
        p.Volume = 0.5f;
        p.Pan = 0.0f;
    } else {
        const float r1 = random.next();
        const float r2 = random.next();
        p.Volume = mixcore::to_single(0.35 + 0.3 * double(r1));
        p.Pan = mixcore::to_single(2.0 * double(r2) - 1.0);
    }
    if (options.SingleNotes) {
        p.AllBars = p.AllBeats = p.AllTicks = false;
    } else {
        const float r3 = random.next();
        const float r4 = random.next();
        const float r5 = random.next();
        p.AllBars = kAllBarsChance > r3;
        p.AllBeats = kAllBeatsChance > r4;
        p.AllTicks = kAllTicksChance > r5;
    }
    if (shape.Bars == 1) p.AllBars = true;
    p.Bar = int16_t(GetUnlockedBar(random, shape.Bars) + 1);
    const float r7 = random.next();
    const float r8 = random.next();
    p.Beat = gridPlace(r7, shape.BeatsPerBar);
    p.Tick = gridPlace(r8, shape.TicksPerBeat);
    return p;
}

}  // namespace tabulon
