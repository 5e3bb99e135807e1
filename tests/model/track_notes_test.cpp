// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "ModelErrors.h"
#include "ModelTestSupport.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

using Layer = test::LayerFixture;

// Follows a layer's list of notes through adding, removing, fitting to a new structure, handling
// mutants and showing on a display. Most checks reduce the list to grid positions in list order
// and compare it with an expected one. Places in the list count from 1. Tests that build a bare
// layer mute it first, because adding a note to a layer in the mix needs a sound and a song
// structure.
struct Grid {
    int16_t bar, beat, tick;
    bool operator==(const Grid&) const = default;
};

std::vector<Grid> gridOf(const clsTrack& track) {
    std::vector<Grid> out;
    for (const auto& n : track.ExistingNotes()) out.push_back({n->RootBar(), n->Beat(), n->Tick()});
    return out;
}

// Uses fixed values for what these tests do not look at. Position 0 appends, and the mutant flag
// sits between the all-bars and all-beats flags in the call.
void addAt(clsTrack& track, Grid g, int position = 0, bool mutant = false) {
    track.AddNoteByPos(g.bar, g.beat, g.tick, 0.8f, 0.0f, 1.0f, false, mutant, false, false, position);
}

// The two pairs of neighbouring flags are passed as true, true and false, true, and each is read
// back by name. A note added to a layer in the mix is applied at once.
TEST_F(Layer, AddNoteByPosSetsTheNoteAndMixesItIn) {
    clsNoteInfo& note = track.AddNoteByPos(2, 3, 1, 0.7f, -0.5f, 1.25f, true, true, false, true, 0);
    EXPECT_EQ(note.RootBar(), 2);
    EXPECT_EQ(note.Beat(), 3);
    EXPECT_EQ(note.Tick(), 1);
    EXPECT_EQ(note.Volume(), 0.7f);
    EXPECT_EQ(note.Pan(), -0.5f);
    EXPECT_EQ(note.PitchRatio(), 1.25f);
    EXPECT_TRUE(note.AllBars());
    EXPECT_TRUE(note.IsMutant());
    EXPECT_FALSE(note.AllBeats());
    EXPECT_TRUE(note.AllTicks());
    EXPECT_EQ(note.NormPos(), 0.0f);
    EXPECT_EQ(note.StartPos(), 0);
    EXPECT_TRUE(note.IsApplied());
    EXPECT_EQ(track.NoteCount(), 1);
}

// Position 0 appends; from 1 on, the new note takes that place and the later ones move back. With
// three notes, position 4 is one past the last and so appends as well.
TEST(AddNoteByPos, InsertsWhereAsked) {
    struct Case {
        int existing, position;
        std::vector<Grid> expected;  // the new note is (9, 9, 9)
    } cases[] = {
        {0, 1, {{9, 9, 9}}},
        {0, 0, {{9, 9, 9}}},
        {3, 0, {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {9, 9, 9}}},
        {3, 1, {{9, 9, 9}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}}},
        {3, 2, {{1, 1, 1}, {9, 9, 9}, {1, 1, 2}, {1, 1, 3}}},
        {3, 4, {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {9, 9, 9}}},
    };
    for (const Case& c : cases) {
        clsTrack layer;
        // These layers have no sound, so without the mute the first added note would throw.
        layer.setIsAdded(false);
        for (int i = 1; i <= c.existing; ++i) addAt(layer, {1, 1, int16_t(i)});
        addAt(layer, {9, 9, 9}, c.position);
        EXPECT_EQ(gridOf(layer), c.expected) << c.existing << " notes, position " << c.position;
    }
}

// With two notes, positions 0 to 3 can be added at and indices 1 and 2 exist. None of the refused
// calls may change the list.
TEST_F(Layer, BadIndicesAreRefused) {
    addAt(track, {1, 1, 1});
    addAt(track, {1, 2, 1});
    EXPECT_THROW(addAt(track, {1, 3, 1}, 4), NoteIndexError);
    EXPECT_THROW(addAt(track, {1, 3, 1}, -1), NoteIndexError);
    // A beat is saved in one byte, so 300 does not fit and is refused rather than cut to 44.
    EXPECT_THROW(addAt(track, {1, 300, 1}), OverflowError);
    EXPECT_THROW(track.RemoveNoteByIndex(0), NoteIndexError);
    EXPECT_THROW(track.RemoveNoteByIndex(3), NoteIndexError);
    EXPECT_THROW(track.Note(3), NoteIndexError);
    EXPECT_EQ(track.NoteCount(), 2);
}

// Bars wrap round: with two bars, bar 3 becomes 1 and bar 4 becomes 2. A beat or tick beyond the
// new size drops the note instead, so (4, 4, 1) goes when there are three beats. Notes that end up
// on the same place are both kept, in order.
TEST(VerifyNotes, FitsNotesToASmallerStructure) {
    struct Case {
        int16_t bars, beats, ticks;
        std::vector<Grid> before, after;
    } cases[] = {
        {2, 3, 4, {{3, 2, 1}, {4, 4, 1}, {1, 3, 4}}, {{1, 2, 1}, {1, 3, 4}}},
        {1, 4, 4, {{4, 1, 1}, {3, 1, 1}, {2, 4, 4}}, {{1, 1, 1}, {1, 1, 1}, {1, 4, 4}}},
        {2, 4, 4, {{3, 1, 1}, {4, 1, 1}}, {{1, 1, 1}, {2, 1, 1}}},
        {0, 4, 3, {{2, 1, 3}, {2, 1, 4}}, {{1, 1, 3}}},  // bars below 1 count as 1
        {4, 5, 4, {{4, 5, 4}, {1, 1, 1}}, {{4, 5, 4}, {1, 1, 1}}},  // growing changes nothing
    };
    for (const Case& c : cases) {
        clsTrack layer;
        layer.setIsAdded(false);
        for (Grid g : c.before) addAt(layer, g);
        layer.VerifyNotes(c.bars, c.beats, c.ticks);
        EXPECT_EQ(gridOf(layer), c.after) << c.bars << " x " << c.beats << " x " << c.ticks;
    }
}

// With several mutants the one latest in the list is returned, and null if there is none.
// Selecting clears their mutant mark, so all three notes remain but none is a mutant.
TEST(Mutants, MutantNoteIsTheLastAndSelectAllKeepsThem) {
    clsTrack layer;
    layer.setIsAdded(false);
    EXPECT_EQ(layer.MutantNote(), nullptr);
    addAt(layer, {1, 1, 1}, 0, true);
    addAt(layer, {1, 2, 1});
    addAt(layer, {1, 3, 1}, 0, true);
    EXPECT_EQ(layer.MutantNote(), &layer.Note(3));
    layer.SelectAllMutants();
    EXPECT_EQ(layer.MutantNote(), nullptr);
    EXPECT_EQ(layer.NoteCount(), 3);
}

TEST(Mutants, PermanentRemovalDropsOnlyMutants) {
    clsTrack layer;
    layer.setIsAdded(false);
    addAt(layer, {1, 1, 1}, 0, true);
    addAt(layer, {1, 2, 1});
    addAt(layer, {1, 3, 1}, 0, true);
    // On a muted layer there is nothing to take out of the mix, and without the permanent flag the
    // list stays as it is.
    layer.RemoveAllMutants(false);
    EXPECT_EQ(layer.NoteCount(), 3);
    layer.RemoveAllMutants(true);
    EXPECT_EQ(gridOf(layer), (std::vector<Grid>{{1, 2, 1}}));
}

// DumpNotes puts the layer's kept notes on the display, RemoveNotes takes the same ones off.
TEST(DumpNotes, DumpAndRemoveShowEveryNoteButMutantsInOrder) {
    // The structure is handed to the display calls; the layer itself has none. Bars and beats
    // differ, so exchanging them would show.
    clsSongStructure song;
    song.SetStructure(4, 3, 4, 100);
    clsTrack layer;
    layer.setIsAdded(false);
    addAt(layer, {1, 1, 1});
    // The mutant stands between the kept notes, so the calls must be for notes 1 and 3.
    addAt(layer, {2, 1, 1}, 0, true);
    addAt(layer, {3, 1, 1});
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "RemoveNotes" : "DumpNotes");
        test::RecordingGrid grid;
        if (remove)
            layer.RemoveNotes(grid, song);
        else
            layer.DumpNotes(grid, song);
        ASSERT_EQ(grid.calls.size(), 2u);
        EXPECT_EQ(grid.calls[0].note, &layer.Note(1));
        EXPECT_EQ(grid.calls[1].note, &layer.Note(3));
        for (const auto& call : grid.calls) {
            EXPECT_EQ(call.bars, 4);
            EXPECT_EQ(call.beats, 3);
            EXPECT_EQ(call.ticks, 4);
            // No single note asks for a redraw.
            EXPECT_FALSE(call.refresh);
            EXPECT_EQ(call.remove, remove);
        }
    }
}

}  // namespace
}  // namespace tabulon
