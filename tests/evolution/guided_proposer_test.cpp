// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GuidedProposer.h"
#include "NoteExpansion.h"
#include "RandomSource.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

using Cells = std::set<std::tuple<int, int, int>>;

// Expands a note into the set of cells it sounds in. Because the result is a set, two notes can be
// compared by what they cover and not by how they are written: in a one-bar shape a note at beat
// 2, tick 2 gives {1,2,2} whether or not its all-bars flag is set.
Cells cellsOf(const clsNoteInfo& note, const RhythmShape& s) {
    Cells cells;
    forEachGridPosition(note, s.Bars, s.BeatsPerBar, s.TicksPerBeat,
                        [&](GridPosition at) { cells.insert({at.bar, at.beat, at.tick}); });
    return cells;
}

// Copies just the place and the three repeat flags into a blank note, so a proposal goes through
// the same expansion as a real note. Volume, pan and feel are left out because the tests compare
// cells alone.
Cells cellsOf(const Proposal& p, const RhythmShape& s) {
    clsNoteInfo note;
    note.setRootBar(p.Bar);
    note.setBeat(p.Beat);
    note.setTick(p.Tick);
    note.setAllBars(p.AllBars);
    note.setAllBeats(p.AllBeats);
    note.setAllTicks(p.AllTicks);
    return cellsOf(note, s);
}

// A layer of a built-in sound that is never mixed: proposals only read its notes.
struct Layer {
    // The flag is cleared before the sound is loaded, so loading and the later note additions
    // already see a layer that is not in the mix.
    explicit Layer(const std::string& key) {
        track.setIsAdded(false);
        track.LoadTrackWave(key, true);
    }
    // Bar, beat and tick count from 1. The plain false between allBars and allBeats is the mutant
    // flag, so a note starts out as an ordinary one and a test that wants a proposal under review
    // sets the flag itself. The reference points at the note inside the track and must not be used
    // once that note has been removed.
    clsNoteInfo& add(int bar, int beat, int tick, bool allBars, bool allBeats = false, bool allTicks = false) {
        return track.AddNoteByPos(int16_t(bar), int16_t(beat), int16_t(tick), 0.5f, 0.0f, 1.0f, allBars, false,
                                  allBeats, allTicks, 0);
    }
    clsTrack track;
};

TEST(GuidedProposer, NeverProposesCellsTheLayerAlreadyHolds) {
    // The shape has 2 x 3 x 3 = 18 cells. The notes below hold 2 + 1 + 6 + 1 = 10 of them without
    // overlap, which leaves 8 free cells for proposals to reach.
    const RhythmShape shape{2, 3, 3};
    Layer layer("CHHAT1");
    layer.add(1, 1, 1, true);
    layer.add(2, 2, 2, false);
    layer.add(1, 1, 3, true, true);  // tick 3 of every beat of every bar
    layer.add(1, 3, 2, false);
    Cells held;
    for (const auto& note : layer.track.ExistingNotes()) {
        const Cells c = cellsOf(*note, shape);
        held.insert(c.begin(), c.end());
    }
    GuidedProposer proposer;
    RandomSource random(7);
    for (int i = 0; i < 500; ++i) {
        const Proposal p = proposer.Propose(layer.track, shape, ProposalOptions{}, random);
        const Cells cells = cellsOf(p, shape);
        // Overlap with held cells is allowed; one new cell is enough. An all-bars proposal at beat
        // 2, tick 2 passes here because bar 1 is free there, although bar 2 is taken.
        const bool addsSomething = std::any_of(cells.begin(), cells.end(), [&](const auto& c) { return !held.count(c); });
        ASSERT_TRUE(addsSomething) << "proposal " << i << " at " << p.Bar << "," << p.Beat << "," << p.Tick;
    }
}

// With all nine cells held no proposal can add a new one, so the weaker rule applies: its set of
// cells must differ from that of each note. A single cell other than {1,2,2} passes, while the
// full grid or {1,2,2} alone fails, whatever flags produced it.
TEST(GuidedProposer, OnAFullLayerStillProposesNoCopyOfANote) {
    const RhythmShape shape{1, 3, 3};
    Layer layer("KICK1");
    layer.add(1, 1, 1, true, true, true);  // every cell
    layer.add(1, 2, 2, true);
    GuidedProposer proposer;
    RandomSource random(3);
    for (int i = 0; i < 50; ++i) {
        const Proposal p = proposer.Propose(layer.track, shape, ProposalOptions{}, random);
        for (const auto& note : layer.track.ExistingNotes()) ASSERT_NE(cellsOf(p, shape), cellsOf(*note, shape));
    }
}

// The counts reflect the starting weights for a kick. For scale, single-cell notes spread evenly
// over the 16 cells would hit each about 125 times in 2000 draws, so more than 300 on beat 1 shows
// a clear leaning. A repeating proposal counts for each of the two cells it covers.
TEST(GuidedProposer, KickLandsOnBeatOneFarMoreOftenThanOnTheLastTick) {
    const RhythmShape shape{1, 4, 4};
    Layer layer("KICK1");
    RandomSource random(11);
    int first = 0, last = 0;
    for (int i = 0; i < 2000; ++i) {
        GuidedProposer proposer;  // no learning between draws
        const Cells cells = cellsOf(proposer.Propose(layer.track, shape, ProposalOptions{}, random), shape);
        first += cells.count({1, 1, 1}) > 0;
        last += cells.count({1, 4, 4}) > 0;
    }
    EXPECT_GT(first, 300);
    // The max keeps the bound meaningful when the last tick is not hit at all: the limit is then
    // 10 and not 0.
    EXPECT_GT(first, 10 * std::max(last, 1)) << first << " on beat 1, " << last << " on the last tick";
}

// Checks the learning twice: through the rate the proposer reports, and through the weights of the
// candidates, which show whether that rate reaches the choice of a note.
TEST(GuidedProposer, ThreeDeletedAllBarsProposalsLowerTheAllBarsRate) {
    const RhythmShape shape{2, 4, 4};
    Layer layer("SNARE1");
    GuidedProposer proposer;
    RandomSource random(5);
    // One proposal comes first, so the proposer has already met this layer and its sound when the
    // starting values are read.
    proposer.Propose(layer.track, shape, ProposalOptions{}, random);
    // Gives the part of the candidates' total weight that belongs to all-bars notes. Dividing by
    // the total means the weights need not add up to 1. Each call asks for the candidates anew, so
    // it reflects what has been learnt up to then.
    auto allBarsShare = [&] {
        double all = 0.0, total = 0.0;
        for (const auto& c : proposer.Candidates(layer.track, shape, ProposalOptions{})) {
            total += c.Weight;
            if (c.AllBars) all += c.Weight;
        }
        return all / total;
    };
    const double rateBefore = proposer.AllBarsRate(layer.track);
    const double shareBefore = allBarsShare();
    // Pairs of beat and tick. The three places differ, so what the deleted notes have in common is
    // the all-bars repeat and not one spot in the bar.
    const int places[3][2] = {{1, 3}, {3, 2}, {4, 4}};
    for (const auto& at : places) {
        clsNoteInfo& note = layer.add(1, at[0], at[1], true);
        // The note is marked as a proposal under review before its deletion is reported.
        note.setIsMutant(true);
        // The deletion is reported while the note is still in the layer, since the proposer is
        // handed a reference to it. Only then is it removed, by the 1-based index of the last
        // note, which is the one just added.
        proposer.NoteDeleted(layer.track, note);
        layer.track.RemoveNoteByIndex(layer.track.NoteCount());
    }
    EXPECT_LT(proposer.AllBarsRate(layer.track), rateBefore - 0.2);
    EXPECT_LT(allBarsShare(), shareBefore);
}

// Both layers play the same sound, so any difference between them afterwards must come from
// learning tied to the layer and not to the sound.
TEST(GuidedProposer, KeptPlacesAndRepeatsBecomeLikelierOnThatLayerOnly) {
    const RhythmShape shape{2, 4, 4};
    Layer kept("COWBELL"), other("COWBELL");
    GuidedProposer proposer;
    RandomSource random(9);
    // Looks up the weight of the single-cell candidate at exactly this place and gives 0 when
    // there is none. The strict comparison below therefore fails if the place is missing from the
    // kept layer.
    auto weightAt = [&](Layer& layer, int bar, int beat, int tick) {
        for (const auto& c : proposer.Candidates(layer.track, shape, ProposalOptions{}))
            if (!c.AllBars && !c.AllBeats && !c.AllTicks && c.Bar == bar && c.Beat == beat && c.Tick == tick)
                return c.Weight;
        return 0.0;
    };
    proposer.Propose(kept.track, shape, ProposalOptions{}, random);
    proposer.Propose(other.track, shape, ProposalOptions{}, random);
    // Taken on the kept layer while both are still empty. It serves later as the expected weight
    // on the other layer, which works because two empty layers with the same sound start out
    // equal.
    const double before = weightAt(kept, 2, 2, 4);
    const double barsRate = proposer.AllBarsRate(kept.track);
    for (int i = 0; i < 2; ++i) {
        clsNoteInfo& note = kept.add(i + 1, 2, 4, false);  // beat 2, tick 4, once in each bar
        proposer.NoteKept(kept.track, note);
    }
    clsNoteInfo& next = kept.add(1, 3, 2, false);
    proposer.NoteKept(kept.track, next);
    // The same place of the beat is likelier on another beat; single-bar keeps lower the
    // all-bars rate; the other layer has learnt nothing.
    EXPECT_GT(weightAt(kept, 2, 3, 4), 2.0 * weightAt(other, 2, 3, 4));
    EXPECT_LT(proposer.AllBarsRate(kept.track), barsRate);
    EXPECT_DOUBLE_EQ(weightAt(other, 2, 2, 4), before);
}

// The note is taken out again after its deletion is reported, so the layer is empty during the
// draws. What keeps the place away is the memory of the deletion, not a cell that is already held.
TEST(GuidedProposer, DeletedNoteComesBackOnlyRarely) {
    const RhythmShape shape{1, 4, 4};
    Layer layer("KICK1");
    GuidedProposer proposer;
    RandomSource random(21);
    proposer.Propose(layer.track, shape, ProposalOptions{}, random);
    clsNoteInfo& note = layer.add(1, 1, 1, true);
    note.setIsMutant(true);
    proposer.NoteDeleted(layer.track, note);
    layer.track.RemoveNoteByIndex(1);
    int again = 0;
    for (int i = 0; i < 1000; ++i) {
        const Proposal p = proposer.Propose(layer.track, shape, ProposalOptions{}, random);
        // The bar and the all-bars flag are not compared, as the rhythm has one bar. Fewer than 10
        // in 1000 is under one percent, where an even spread over 16 places would give about 62.
        again += p.Beat == 1 && p.Tick == 1 && !p.AllBeats && !p.AllTicks;
    }
    EXPECT_LT(again, 10);
}

TEST(GuidedProposer, OptionsAndDrawsFollowTheUniformRules) {
    struct Case { RhythmShape shape; ProposalOptions options; };
    const Case cases[] = {{{1, 4, 4}, {false, false}}, {{2, 3, 3}, {true, false}}, {{4, 5, 4}, {false, true}},
                          {{1, 3, 4}, {true, true}}};
    for (const Case& c : cases) {
        Layer layer("SNARE1");
        GuidedProposer proposer;
        // Three generators share one seed: the first drives the proposer, the second repeats its
        // first proposal, and the third is advanced by hand to follow the draws one by one.
        RandomSource random(99), replay(99), mirror(99);
        for (int i = 0; i < 200; ++i) {
            const Proposal p = proposer.Propose(layer.track, c.shape, c.options, random);
            // A fresh proposer matches only the first proposal, when neither has any history; it
            // is not compared after that.
            GuidedProposer again;
            // Same seed, same history: the same proposal.
            if (i == 0) {
                EXPECT_EQ(again.Propose(layer.track, c.shape, c.options, replay), p);
            }
            if (c.options.NormalNotes) {
                EXPECT_EQ(p.Volume, 0.5f);
                EXPECT_EQ(p.Pan, 0.0f);
            } else {
                // Volume and pan are drawn first, in this order, so a proposal takes three draws,
                // or one when normal notes skip these two. Should the proposer draw once more or
                // less, the mirror would fall out of step and the next volume would differ. A draw
                // of 0.5 gives volume 0.5 and pan 0.
                const double r1 = mirror.next(), r2 = mirror.next();
                EXPECT_EQ(p.Volume, float(0.35 + 0.3 * r1));
                EXPECT_EQ(p.Pan, float(2.0 * r2 - 1.0));
            }
            mirror.next();  // the draw that picks the note
            if (c.shape.Bars == 1) {
                EXPECT_TRUE(p.AllBars);
            }
            if (c.options.SingleNotes) {
                // Single notes do not repeat, except that in a one-bar rhythm the all-bars flag
                // stays set.
                EXPECT_EQ(p.AllBars, c.shape.Bars == 1);
                EXPECT_FALSE(p.AllBeats);
                EXPECT_FALSE(p.AllTicks);
            }
            ASSERT_GE(p.Bar, 1);
            ASSERT_LE(p.Bar, c.shape.Bars);
            ASSERT_GE(p.Beat, 1);
            ASSERT_LE(p.Beat, c.shape.BeatsPerBar);
            ASSERT_GE(p.Tick, 1);
            ASSERT_LE(p.Tick, c.shape.TicksPerBeat);
        }
    }
}

// Learning can be dropped in three ways: the layer is removed, the proposer is reset, or the layer
// gets another sound. After each, the rate must equal the starting one exactly, not just come
// close to it.
TEST(GuidedProposer, ResetAndRemovedLayerForgetWhatWasLearnt) {
    const RhythmShape shape{2, 4, 4};
    Layer layer("KICK1");
    GuidedProposer proposer;
    RandomSource random(1);
    proposer.Propose(layer.track, shape, ProposalOptions{}, random);
    const double start = proposer.AllBarsRate(layer.track);
    for (int i = 0; i < 3; ++i) {
        clsNoteInfo& note = layer.add(1, 1, 1, false);
        proposer.NoteKept(layer.track, note);
    }
    EXPECT_LT(proposer.AllBarsRate(layer.track), start);
    proposer.LayerRemoved(layer.track);
    EXPECT_EQ(proposer.AllBarsRate(layer.track), start);
    proposer.Propose(layer.track, shape, ProposalOptions{}, random);
    // Index 0 is the first note here, while the track's own note numbers start at 1. The notes
    // added above are still in the layer, and keeping one of them three times is enough to teach a
    // lower rate.
    for (int i = 0; i < 3; ++i) proposer.NoteKept(layer.track, *layer.track.ExistingNotes()[0]);
    proposer.Reset();
    EXPECT_EQ(proposer.AllBarsRate(layer.track), start);

    // Another sound on the layer (or a new layer where a removed one stood) starts afresh.
    proposer.Propose(layer.track, shape, ProposalOptions{}, random);
    for (int i = 0; i < 3; ++i) proposer.NoteKept(layer.track, *layer.track.ExistingNotes()[0]);
    ASSERT_LT(proposer.AllBarsRate(layer.track), start);
    // The track object stays the same and only its sound changes. The rate is read after the next
    // proposal, which is where the proposer meets the new sound.
    layer.track.LoadTrackWave("SNARE1", true);
    proposer.Propose(layer.track, shape, ProposalOptions{}, random);
    EXPECT_EQ(proposer.AllBarsRate(layer.track), start);
}

}  // namespace
}  // namespace tabulon
