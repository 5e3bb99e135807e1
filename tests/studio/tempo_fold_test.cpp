// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempoFold.h"

#include <gtest/gtest.h>

#include <cmath>

namespace studio {
namespace {

// Checks how a host's tempo is brought into the range from 80 to 160 by a factor of 1, 2 or 0.5,
// first automatically and then with a chosen factor. When the host's tempo cannot be used, the
// result is the caller's own tempo, here 97, with factor 0 and the own flag set.
TEST(TempoFold, FollowsFoldsOrKeepsOwnTempo) {
    struct Case {
        double host;
        double bpm, factor;
        bool own;
    };
    // The limits belong to the range: 80 and 160 stay as they are, 40 is still doubled and 320
    // still halved.
    const Case cases[] = {
        {120.0, 120.0, 1.0, false}, {80.0, 80.0, 1.0, false},   {160.0, 160.0, 1.0, false},
        {79.5, 159.0, 2.0, false},  {40.0, 80.0, 2.0, false},   {160.5, 80.25, 0.5, false},
        {320.0, 160.0, 0.5, false}, {39.99, 97.0, 0.0, true},   {320.01, 97.0, 0.0, true},
        {0.0, 97.0, 0.0, true},     {-120.0, 97.0, 0.0, true},  {NAN, 97.0, 0.0, true},
        {INFINITY, 97.0, 0.0, true},
    };
    for (const Case& c : cases) {
        const FoldedTempo folded = foldTempo(c.host, 97.0);
        // Exact comparison works because factors of 0.5, 1 and 2 add no rounding: 79.5 becomes
        // exactly 159.
        EXPECT_EQ(folded.beats_per_minute, c.bpm) << c.host;
        EXPECT_EQ(folded.factor, c.factor) << c.host;
        EXPECT_EQ(folded.own, c.own) << c.host;
    }
}

// A chosen fold follows any usable host tempo, even beyond the automatic range; a choice
// that is no fold falls back on the automatic one.
TEST(TempoFold, ChosenFoldOverridesTheAutomaticOne) {
    struct Case {
        double host, chosen;
        double bpm, factor;
        bool own;
    };
    const Case cases[] = {
        {120.0, 0.5, 60.0, 0.5, false}, {120.0, 2.0, 240.0, 2.0, false}, {70.0, 1.0, 70.0, 1.0, false},
        {400.0, 0.5, 200.0, 0.5, false}, {0.0, 2.0, 97.0, 0.0, true},    {NAN, 1.0, 97.0, 0.0, true},
        {70.0, 0.0, 140.0, 2.0, false},  {70.0, 3.0, 140.0, 2.0, false},
    };
    for (const Case& c : cases) {
        const FoldedTempo folded = foldTempo(c.host, 97.0, c.chosen);
        EXPECT_EQ(folded.beats_per_minute, c.bpm) << c.host << " x" << c.chosen;
        EXPECT_EQ(folded.factor, c.factor) << c.host << " x" << c.chosen;
        EXPECT_EQ(folded.own, c.own) << c.host << " x" << c.chosen;
    }
}

}  // namespace
}  // namespace studio
