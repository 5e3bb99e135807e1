// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "RandomSource.h"
#include "UniformProposer.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

// The proposal worked out from the generator's definition alone: a draw is the twister's
// next word shifted right by 8, over 2^24; volume, pan, repeats, bar, beat, tick drawn in
// that order, options skipping their draws.
class ReferenceDraws {
public:
    explicit ReferenceDraws(uint32_t seed) : twister_(seed) {}
    float next() { return float(double(twister_() >> 8) / 16777216.0); }

    Proposal propose(const RhythmShape& s, const ProposalOptions& o) {
        Proposal p;
        // An option skips its draws altogether instead of drawing and ignoring them, so a proposal
        // takes eight draws with no options, six with normal notes, five with single notes and
        // three with both.
        if (!o.NormalNotes) {
            p.Volume = float(0.35 + 0.3 * double(next()));
            p.Pan = float(2.0 * double(next()) - 1.0);
        }
        if (!o.SingleNotes) {
            p.AllBars = next() < 0.85f;
            p.AllBeats = next() < 0.02f;
            p.AllTicks = next() < 0.005f;
        }
        // Applied after the repeat draws, so a one-bar rhythm uses as many draws as a longer one.
        if (s.Bars == 1) p.AllBars = true;
        // A draw is below 1, so the product stays below the number of bars and the result lies in
        // 1 to Bars: with 4 bars, 0.8 gives 3.2, cut to 3, so bar 4.
        p.Bar = int16_t(int(next() * double(s.Bars)) + 1);
        p.Beat = int16_t(int(next() * double(s.BeatsPerBar)) + 1);
        p.Tick = int16_t(int(next() * double(s.TicksPerBeat)) + 1);
        return p;
    }

private:
    std::mt19937 twister_;
};

struct Shape { int16_t bars, beats, ticks; };
const Shape kShapes[] = {{1, 4, 4}, {2, 3, 3}, {4, 5, 4}, {2, 4, 3}};
// Normal notes first, single notes second, in all four combinations.
const ProposalOptions kOptions[] = {{false, false}, {true, false}, {false, true}, {true, true}};

TEST(UniformProposer, Seed12345GivesTheProposalsOfTheGeneratorsDefinition) {
    clsTrack layer;
    UniformProposer proposer;
    for (const Shape& s : kShapes)
        for (const ProposalOptions& o : kOptions) {
            // Both generators start again from the seed for each shape and option pair, so a
            // mismatch in one combination does not carry over into the next.
            RandomSource random(12345);
            ReferenceDraws reference(12345);
            const RhythmShape shape{s.bars, s.beats, s.ticks};
            for (int i = 0; i < 200; ++i) {
                const Proposal got = proposer.Propose(layer, shape, o, random);
                const Proposal want = reference.propose(shape, o);
                ASSERT_EQ(got, want) << "proposal " << i << " in " << s.bars << "x" << s.beats << "x" << s.ticks
                                     << " normal " << o.NormalNotes << " single " << o.SingleNotes;
            }
            // No draw more and no draw fewer than the definition makes.
            EXPECT_EQ(random.next(), reference.next());
        }
}

TEST(UniformProposer, FirstProposalOfSeed12345) {
    // The first eight draws of seed 12345, written out: volume, pan, three repeats, bar,
    // beat, tick in a 4-bar rhythm of 5 beats and 4 ticks.
    std::mt19937 twister(12345);
    double r[8];
    // Multiplying by 2^-24 is the same as dividing by 16777216 and is exact in double, so these
    // draws equal the float ones bit for bit.
    for (double& v : r) v = double(twister() >> 8) * 0x1.0p-24;
    RandomSource random(12345);
    clsTrack layer;
    const Proposal p = UniformProposer().Propose(layer, {4, 5, 4}, {}, random);
    EXPECT_EQ(p.Volume, float(0.35 + 0.3 * r[0]));
    EXPECT_EQ(p.Pan, float(2.0 * r[1] - 1.0));
    // The limits are written as floats widened to double because 0.85f is not quite 0.85; this
    // compares against the very value a float comparison uses.
    EXPECT_EQ(p.AllBars, r[2] < double(0.85f));
    EXPECT_EQ(p.AllBeats, r[3] < double(0.02f));
    EXPECT_EQ(p.AllTicks, r[4] < double(0.005f));
    EXPECT_EQ(p.Bar, int(std::floor(r[5] * 4)) + 1);
    EXPECT_EQ(p.Beat, int(std::floor(r[6] * 5)) + 1);
    EXPECT_EQ(p.Tick, int(std::floor(r[7] * 4)) + 1);
}

// Looks at ranges and fixed values instead of exact draws, over 2000 proposals for each of the 16
// pairs of shape and options.
TEST(UniformProposer, OptionsAndShapeFixWhatTheyPromise) {
    clsTrack layer;
    UniformProposer proposer;
    RandomSource random(12345);
    for (const Shape& s : kShapes)
        for (const ProposalOptions& o : kOptions)
            for (int i = 0; i < 2000; ++i) {
                const Proposal p = proposer.Propose(layer, {s.bars, s.beats, s.ticks}, o, random);
                ASSERT_GE(p.Bar, 1);
                ASSERT_LE(p.Bar, s.bars);
                ASSERT_GE(p.Beat, 1);
                ASSERT_LE(p.Beat, s.beats);
                ASSERT_GE(p.Tick, 1);
                ASSERT_LE(p.Tick, s.ticks);
                if (s.bars == 1) {
                    ASSERT_TRUE(p.AllBars) << "a one-bar loop always repeats in its bar";
                }
                // With one bar the all-bars flag stays set even for single notes, so it is checked
                // only in longer rhythms; the other two flags must be off in either case.
                if (o.SingleNotes && s.bars > 1) {
                    ASSERT_FALSE(p.AllBars || p.AllBeats || p.AllTicks);
                }
                if (o.SingleNotes) {
                    ASSERT_FALSE(p.AllBeats || p.AllTicks);
                }
                if (o.NormalNotes) {
                    ASSERT_EQ(p.Volume, 0.5f);
                    ASSERT_EQ(p.Pan, 0.0f);
                } else {
                    ASSERT_GE(p.Volume, 0.35f);
                    ASSERT_LT(p.Volume, 0.65f);
                    ASSERT_GE(p.Pan, -1.0f);
                    ASSERT_LT(p.Pan, 1.0f);
                }
            }
}

// The tolerances are about six standard deviations wide or more. For all bars one deviation is the
// root of 0.85 x 0.15 / 200000, roughly 0.0008, against an allowed 0.005. The seed is fixed, so
// the counts are the same on each run.
TEST(UniformProposer, RepeatFrequencies) {
    clsTrack layer;
    UniformProposer proposer;
    RandomSource random(12345);
    const int n = 200000;
    int bars = 0, beats = 0, ticks = 0;
    // Positions count from 1, so each array has one element more than its range and element 0
    // stays unused.
    int beatSeen[6] = {}, tickSeen[5] = {}, barSeen[5] = {};
    for (int i = 0; i < n; ++i) {
        const Proposal p = proposer.Propose(layer, {4, 5, 4}, {}, random);
        bars += p.AllBars;
        beats += p.AllBeats;
        ticks += p.AllTicks;
        ++barSeen[p.Bar];
        ++beatSeen[p.Beat];
        ++tickSeen[p.Tick];
    }
    EXPECT_NEAR(double(bars) / n, 0.85, 0.005);
    EXPECT_NEAR(double(beats) / n, 0.02, 0.002);
    EXPECT_NEAR(double(ticks) / n, 0.005, 0.001);
    for (int b = 1; b <= 4; ++b) EXPECT_NEAR(double(barSeen[b]) / n, 0.25, 0.01) << "bar " << b;
    for (int b = 1; b <= 5; ++b) EXPECT_NEAR(double(beatSeen[b]) / n, 0.2, 0.01) << "beat " << b;
    for (int t = 1; t <= 4; ++t) EXPECT_NEAR(double(tickSeen[t]) / n, 0.25, 0.01) << "tick " << t;
}

}  // namespace
}  // namespace tabulon
