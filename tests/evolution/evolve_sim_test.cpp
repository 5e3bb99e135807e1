// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <sstream>

#include "GrooveFile.h"
#include "ListenerSimulation.h"
#include "RandomSource.h"
#include "UniformProposer.h"

namespace tabulon {
namespace {

const char* kTiny =
    "groove tiny 1 3 3   # one bar of three beats of three ticks\n"
    "KICK1   x..x..x..   # tick 1 of every beat\n"
    "SNARE1  .x...|xx..  # beat 1 tick 2, beat 2 tick 3, beat 3 tick 1\n";

// Counts traced by hand from the twister's words, nine draws a proposal (layer, volume, pan,
// three repeats, bar, beat, tick). Seed 1, for one: proposal 1 is a kick on every beat at
// tick 1 (kept, 3 cells); 2 a kick at beat 2 tick 3 (deleted: neither neighbour is new and on
// target); 3 a snare at beat 2 tick 3 (kept); ... 8 a snare at beat 1 tick 1, moved one tick
// later onto beat 1 tick 2 (5 cells: F1 = 10/11 >= 0.9); ... 19 a snare at beat 2 tick 3
// again, held already, moved one tick later onto beat 3 tick 1: the groove is complete.
TEST(ListenerSimulation, TinyGrooveGivesTheHandTracedCounts) {
    std::istringstream text(kTiny);
    const std::vector<Groove> grooves = readGrooves(text);
    ASSERT_EQ(grooves.size(), 1u);
    ListenerSimulation simulation(grooves[0]);
    UniformProposer proposer;
    struct Case { uint32_t seed; bool moves; RunResult expected; };
    const Case cases[] = {{1, true, {8, 19, 2}},   {2, true, {12, 15, 4}},  {3, true, {9, 17, 2}},
                          {1, false, {16, 30, 0}}, {2, false, {18, 33, 0}}, {3, false, {31, 55, 0}}};
    for (const Case& c : cases) {
        RandomSource random(c.seed);
        ListenerOptions options;
        options.moves = c.moves;
        const RunResult r = simulation.run(proposer, random, options);
        EXPECT_EQ(r, c.expected) << "seed " << c.seed << (c.moves ? "" : " without moves") << ": " << r.toClose
                                 << " " << r.toExact << " " << r.moves;
    }
}

TEST(ListenerSimulation, RunThatReachesNothingCountsAsTheLimit) {
    std::istringstream text(kTiny);
    const std::vector<Groove> grooves = readGrooves(text);
    ListenerSimulation simulation(grooves[0]);
    UniformProposer proposer;
    RandomSource random(1);
    ListenerOptions options;
    options.limit = 5;
    const RunResult r = simulation.run(proposer, random, options);
    EXPECT_EQ(r, (RunResult{0, 0, 0}));
    const RunSummary s = summarize({r, RunResult{3, 4, 2}, RunResult{2, 40, 1}}, 5);
    EXPECT_EQ(s.medianClose, 3.0);
    EXPECT_EQ(s.medianExact, 5.0);
    EXPECT_EQ(s.movesPerRun, 1.0);
    EXPECT_NEAR(s.shareWithin100, 2.0 / 3.0, 1e-12);
}

TEST(GrooveFile, ReadsBarsOrWholeLoopsAndRejectsWhatDoesNotFit) {
    std::istringstream good("# grooves\n\ngroove two 2 3 3\nKICK1 x........\nCHHAT1 x........|.x.......\n"
                            "groove later 4 5 4 heldout\nRIM1 x...................\n");
    const std::vector<Groove> grooves = readGrooves(good);
    ASSERT_EQ(grooves.size(), 2u);
    EXPECT_EQ(grooves[0].set, "tune");
    EXPECT_EQ(grooves[1].set, "heldout");
    EXPECT_EQ(grooves[1].layers[0].cells.size(), 80u);
    EXPECT_TRUE(grooves[1].layers[0].cells[60] && !grooves[1].layers[0].cells[61]);
    ASSERT_EQ(grooves[0].layers.size(), 2u);
    EXPECT_TRUE(grooves[0].layers[0].cells[0] && grooves[0].layers[0].cells[9]);
    EXPECT_TRUE(grooves[0].layers[1].cells[0] && !grooves[0].layers[1].cells[9] && grooves[0].layers[1].cells[10]);

    const char* bad[] = {"KICK1 x...\n",
                         "groove a 3 4 4\nKICK1 x...............\n",
                         "groove a 1 4 4\nKICK1 x..\n",
                         "groove a 1 3 3\nNOSUCH x........\n",
                         "groove a 1 3 3\nKICK1 x...o....\n",
                         "groove a 1 3 3\nKICK1 .........\n",
                         "groove a 1 3 3 later\nKICK1 x........\n",
                         "groove a 1 3 3\n"};
    for (const char* text : bad) {
        std::istringstream in(text);
        EXPECT_THROW(readGrooves(in), GrooveFileError) << text;
    }
}

}  // namespace
}  // namespace tabulon
