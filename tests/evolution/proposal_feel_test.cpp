// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ProposalFeel.h"
#include "RandomSource.h"
#include "UniformProposer.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

// The generator's draws worked out from its definition: the twister's next word shifted
// right by 8, over 2^24.
double referenceDraw(std::mt19937& twister) { return double(twister() >> 8) / 16777216.0; }

TEST(ProposalFeel, WithoutHumanisingTheDrawsAreThoseOfTheProposalAlone) {
    clsTrack layer;
    UniformProposer proposer;
    // Twin generators with one seed: both make the same proposals, but only the first is also
    // passed to GiveProposalFeel. With no swing and no humanising that call must neither change
    // the proposal nor draw, or the next pair would differ.
    RandomSource random(4242), twin(4242);
    for (int i = 0; i < 500; ++i) {
        Proposal p = proposer.Propose(layer, {2, 4, 4}, {}, random);
        const Proposal plain = proposer.Propose(layer, {2, 4, 4}, {}, twin);
        GiveProposalFeel(p, 4, 0, false, random);
        ASSERT_EQ(p, plain) << "proposal " << i;
    }
    EXPECT_EQ(random.next(), twin.next()) << "not one draw more";
}

// A proposal repeating every tick keeps its own place and swings its off-tick repeats.
TEST(ProposalFeel, OffTicksOfASwingingRhythmTakeTheSwing) {
    // In a beat of four ticks the even ticks are the off-ticks, so tick 2 with swing 33 gets a
    // feel of 0.33 and tick 3 gets 0. A beat of three ticks does not swing. With every tick
    // repeating, the note's own feel is 0 and the 33 goes to its repeats.
    struct Case {
        int16_t ticksPerBeat, tick, swing;
        bool allTicks;
        float feel;
        int16_t repeatSwing;
    } cases[] = {{4, 1, 33, false, 0.0f, 0}, {4, 2, 33, false, 0.33f, 0}, {4, 3, 33, false, 0.0f, 0},
                 {4, 4, 33, false, 0.33f, 0}, {4, 4, 50, false, 0.5f, 0},  {4, 2, 0, false, 0.0f, 0},
                 {3, 2, 33, false, 0.0f, 0},  {3, 3, 33, false, 0.0f, 0},  {4, 1, 33, true, 0.0f, 33},
                 {4, 2, 33, true, 0.0f, 33},  {3, 2, 33, true, 0.0f, 0}};
    RandomSource random(1);
    for (const Case& c : cases) {
        Proposal p;
        p.Tick = c.tick;
        p.AllTicks = c.allTicks;
        p.NormPos = 0.2f;  // whatever the proposer said, the swing decides
        GiveProposalFeel(p, c.ticksPerBeat, c.swing, false, random);
        EXPECT_EQ(p.NormPos, c.feel) << c.ticksPerBeat << " ticks, tick " << c.tick << ", swing " << c.swing;
        EXPECT_EQ(p.RepeatSwing, c.repeatSwing) << c.ticksPerBeat << " ticks, every tick " << c.allTicks;
    }
}

TEST(ProposalFeel, HumanisingDrawsFeelThenVolumeAfterTheProposal) {
    clsTrack layer;
    UniformProposer proposer;
    RandomSource random(777);
    std::mt19937 twister(777);
    for (int i = 0; i < 2000; ++i) {
        Proposal p = proposer.Propose(layer, {1, 4, 4}, {}, random);
        // The reference twister has to skip volume, pan, three repeats, bar, beat and tick, so
        // that its next two words are the ones used for humanising.
        for (int d = 0; d < 8; ++d) referenceDraw(twister);  // the proposal's own eight draws
        const Proposal before = p;
        GiveProposalFeel(p, 4, 25, true, random);
        const double r1 = referenceDraw(twister), r2 = referenceDraw(twister);
        const double swing = before.Tick % 2 == 0 && !before.AllTicks ? double(0.25f) : 0.0;
        // The feel moves by up to 0.06 either way and the volume by up to 8 percent. Draws of 0.75
        // on tick 2 give 0.25 + 0.03 = 0.28 and turn a volume of 0.5 into 0.52.
        ASSERT_EQ(p.NormPos, float(swing + (2.0 * r1 - 1.0) * 0.06)) << i;
        ASSERT_EQ(p.Volume, float(double(before.Volume) * (1.0 + (2.0 * r2 - 1.0) * 0.08))) << i;
        // The small extra allowance covers the rounding of the results to float.
        ASSERT_LE(std::fabs(double(p.NormPos) - swing), 0.06 + 1e-7);
        ASSERT_LE(std::fabs(double(p.Volume) / double(before.Volume) - 1.0), 0.08 + 1e-6);
        ASSERT_EQ(p.RepeatSwing, before.AllTicks ? 25 : 0) << i;
        // Everything else is the proposal's.
        p.NormPos = before.NormPos;
        p.Volume = before.Volume;
        p.RepeatSwing = before.RepeatSwing;
        ASSERT_EQ(p, before);
    }
}

TEST(ProposalFeel, HumanisedValuesStayInTheirRanges) {
    RandomSource random(99);
    for (int i = 0; i < 2000; ++i) {
        Proposal p;
        p.Tick = 2;
        p.Volume = 1.0f;
        GiveProposalFeel(p, 4, 50, true, random);
        ASSERT_LE(p.NormPos, 0.5f);
        ASSERT_GE(p.NormPos, 0.44f);
        ASSERT_LE(p.Volume, 1.0f);
        ASSERT_GE(p.Volume, 0.92f);
    }
}

}  // namespace
}  // namespace tabulon
