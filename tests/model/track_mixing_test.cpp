// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>

#include <gtest/gtest.h>

#include "MixRules.h"
#include "ModelErrors.h"
#include "ModelTestSupport.h"
#include "NoteExpansion.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon {
namespace {

using test::masterLoop;
using Layer = test::LayerFixture;

// Checks the sums that turn layer and note settings into pastes, then the mixed loop those pastes
// build up. The first tests call the pan, volume and grid rules directly; the later ones change a
// layer and compare the whole master loop before and after. Layers that share a song structure add
// to the same loop, and taking a note out must cancel its pastes to the last bit. That is why the
// comparisons are for equality, with no tolerance.
TEST(MixRules, PanWindows) {
    // The window runs from 2 * pan - 1 to 2 * pan + 1, cut to -1..1. A layer at 0.5 gives 0 to 2,
    // cut to 0 to 1; a layer hard to one side leaves a window of width 0.
    struct Case {
        float layerPan, low, high;
    } cases[] = {{0.0f, -1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}, {-0.5f, -1.0f, 0.0f},
                 {0.5f, 0.0f, 1.0f}, {0.3f, float(2.0 * double(0.3f) - 1.0), 1.0f}};
    for (const Case& c : cases) {
        PanWindow w = panWindowFor(c.layerPan);
        EXPECT_EQ(w.low, c.low) << c.layerPan;
        EXPECT_EQ(w.high, c.high) << c.layerPan;
        EXPECT_EQ(w.width, c.high - c.low) << c.layerPan;
    }
}

// The note's pan picks a point in the layer's window: low + (pan + 1) / 2 * width. With the layer
// at -0.5 the window is -1 to 0, so a note at 0.5 lands at -1 + 0.75 * 1 = -0.25.
TEST(MixRules, AppliedPanAndVolume) {
    struct Case {
        float layerPan, notePan, applied;
    } cases[] = {{0.5f, -1.0f, 0.0f}, {0.5f, 1.0f, 1.0f}, {0.5f, 0.0f, 0.5f}, {-1.0f, 0.7f, -1.0f},
                 {0.0f, -0.3f, -0.3f}, {-0.5f, 0.5f, -0.25f}};
    for (const Case& c : cases)
        EXPECT_EQ(appliedPanFor(c.notePan, panWindowFor(c.layerPan)), c.applied) << c.layerPan << " " << c.notePan;

    const float applied = appliedVolumeFor(0.5f, 0.7f);
    // The product is formed in double and then narrowed to float. The test repeats those steps
    // because it compares for equality.
    EXPECT_EQ(applied, float(0.5 * double(0.7f)));
    EXPECT_EQ(pasteVolumeFor(applied), float(double(applied) * 100.0));
    EXPECT_EQ(pasteVolumeFor(-applied), -pasteVolumeFor(applied)) << "removal mirrors addition";
}

// Collects the positions in the order they are visited, from a note that belongs to no layer, so
// nothing is mixed.
std::vector<GridPosition> expansion(int32_t bars, int32_t beats, int32_t ticks, GridPosition at, bool allBars,
                                    bool allBeats, bool allTicks) {
    clsNoteInfo note;
    note.setRootBar(at.bar);
    note.setBeat(at.beat);
    note.setTick(at.tick);
    note.setAllBars(allBars);
    note.setAllBeats(allBeats);
    note.setAllTicks(allTicks);
    std::vector<GridPosition> out;
    forEachGridPosition(note, bars, beats, ticks, [&](GridPosition p) { out.push_back(p); });
    return out;
}

// Each direction that is switched on starts at the note's own place and wraps at the end. Beat 3
// of 4 gives 3, 4, 1, 2, and bar 2 of 2 gives 2, 1. Bars are the outer loop and ticks the inner
// one.
TEST(NoteExpansion, OrderIsBarsThenBeatsThenTicksWithWrapping) {
    EXPECT_EQ(expansion(2, 4, 4, {2, 3, 1}, true, true, false),
              (std::vector<GridPosition>{{2, 3, 1}, {2, 4, 1}, {2, 1, 1}, {2, 2, 1},
                                         {1, 3, 1}, {1, 4, 1}, {1, 1, 1}, {1, 2, 1}}));
    EXPECT_EQ(expansion(1, 4, 4, {1, 2, 3}, false, false, true),
              (std::vector<GridPosition>{{1, 2, 3}, {1, 2, 4}, {1, 2, 1}, {1, 2, 2}}));
    EXPECT_EQ(expansion(4, 5, 4, {3, 2, 1}, false, false, false), (std::vector<GridPosition>{{3, 2, 1}}));

    std::vector<GridPosition> every = expansion(4, 5, 4, {2, 2, 2}, true, true, true);
    // 4 bars * 5 beats * 4 ticks = 80. The count together with the pairwise comparison shows that
    // no position is visited twice.
    ASSERT_EQ(every.size(), 80u);
    for (size_t i = 0; i < every.size(); ++i)
        for (size_t j = i + 1; j < every.size(); ++j) ASSERT_FALSE(every[i] == every[j]) << "every tick once";
}

// Mixes a note through the layer, then builds the same loop by hand from the rules and
// paste_buffer. Both must agree exactly.
TEST_F(Layer, ANoteIsItsPastesOnTheGrid) {
    track.setVolume(0.8f);
    track.setPan(-0.4f);
    track.AddNoteByPos(2, 3, 2, 0.7f, 0.6f, 1.5f, true, false, false, true, 0);
    std::vector<int32_t> mixed = masterLoop();

    song.SetStructure(2, 4, 4, 120);  // a fresh, silent loop
    // 0.8 * 0.7 = 0.56, which the paste takes as 56.
    const float volume = pasteVolumeFor(appliedVolumeFor(0.8f, 0.7f));
    // The layer's window is -1 to 0.2, so the note at 0.6 lands at -1 + 0.8 * 1.2 = -0.04.
    const float pan = appliedPanFor(0.6f, panWindowFor(-0.4f));
    // All bars and all ticks are on but all beats is off, so beat 3 is pasted 2 * 4 = 8 times.
    for (int16_t bar : {2, 1})
        for (int16_t tick : {2, 3, 4, 1})
            paste_buffer(track.SampleData().data(), track.SampleCount(), song.GetAbsPos(bar, 3, tick), 1, volume,
                         pan, 1.5f);
    EXPECT_EQ(mixed, masterLoop());
    EXPECT_EQ(track.Note(1).AppliedVolume(), appliedVolumeFor(0.8f, 0.7f));
    EXPECT_EQ(track.Note(1).AppliedPan(), pan);
}

// A layer with a few notes in the loop, plus notes of another layer underneath.
class MixedLayer : public test::LayerFixture {
protected:
    // The base setup must run first, as it provides the song, the resources and the loaded layer.
    // The snapshot comes last, once both layers are in the loop.
    void SetUp() override {
        test::LayerFixture::SetUp();
        other.setSongStructure(&song);
        other.setWaveResources(&resources);
        ASSERT_TRUE(other.LoadTrackWave("SNARE1", true));
        other.AddNoteByPos(1, 2, 1, 0.9f, 0.1f, 1.0f, true, false, false, false, 0);
        track.setVolume(0.63f);
        track.setPan(0.27f);
        track.AddNoteByPos(1, 1, 1, 0.77f, -0.9f, 1.0f, true, false, true, false, 0);
        track.AddNoteByPos(2, 3, 4, 0.31f, 0.45f, 0.75f, false, false, false, false, 0);
        track.AddNoteByPos(1, 4, 2, 0.95f, 0.0f, 1.0f, false, false, false, true, 0);
        before = masterLoop();
    }
    // A second layer in the same loop. Its pastes must stay untouched while the tests change the
    // first one.
    clsTrack other;
    std::vector<int32_t> before;
};

// Muting takes each note out and clears its applied flag. With both layers muted the loop must be
// all zeros, so a rounding difference between adding and removing would show here.
TEST_F(MixedLayer, MutingAndUnmutingRestoresTheLoop) {
    track.setIsAdded(false);
    EXPECT_NE(masterLoop(), before);
    for (const auto& note : track.ExistingNotes()) EXPECT_FALSE(note->IsApplied());
    other.setIsAdded(false);
    EXPECT_EQ(test::nonZeroEntries(masterLoop()), 0) << "removal cancels exactly";
    other.setIsAdded(true);
    track.setIsAdded(true);
    EXPECT_EQ(masterLoop(), before);
}

// A new volume or pan has to take the notes out with the values they were mixed with and put them
// back with the new ones. Returning to 0.63 and 0.27 must then give the first loop again, whatever
// came between.
TEST_F(MixedLayer, RewritingVolumeOrPanRestoresTheLoop) {
    // Writing the value it already has must leave the loop as it is too.
    track.setVolume(0.63f);
    EXPECT_EQ(masterLoop(), before);
    track.setPan(-0.8f);
    EXPECT_NE(masterLoop(), before);
    track.setVolume(0.2f);
    track.setPan(0.27f);
    track.setVolume(0.63f);
    EXPECT_EQ(masterLoop(), before);
    track.setPan(0.0f);
    track.setPan(0.27f);
    EXPECT_EQ(masterLoop(), before);
}

// Volume is held to 0..1 and pan to -1..1. NaN ends at the lower limit of each, so it cannot reach
// the mix through these setters.
TEST_F(MixedLayer, VolumeAndPanAreClamped) {
    struct Case {
        float in, volume, pan;
    } cases[] = {{1.5f, 1.0f, 1.0f}, {-0.2f, 0.0f, -0.2f}, {-3.0f, 0.0f, -1.0f}, {std::nanf(""), 0.0f, -1.0f}};
    for (const Case& c : cases) {
        track.setVolume(c.in);
        track.setPan(c.in);
        EXPECT_EQ(track.Volume(), c.volume) << c.in;
        EXPECT_EQ(track.Pan(), c.pan) << c.in;
    }
}

TEST_F(MixedLayer, RemovedMutantComesBackExactly) {
    // Position 2 makes the mutant the second note, between kept ones, so the removal must pick
    // notes by their flag and not by their place.
    track.AddNoteByPos(2, 2, 3, 0.5f, 0.2f, 1.0f, false, true, true, true, 2);
    std::vector<int32_t> withMutant = masterLoop();
    // With false the mutants leave the mix but stay in the list, so RestoreAllMutants can bring
    // them back. With true they are deleted as well, and the count falls from 4 to 3.
    track.RemoveAllMutants(false);
    EXPECT_EQ(masterLoop(), before) << "only the mutant was taken out";
    EXPECT_EQ(track.NoteCount(), 4);
    EXPECT_FALSE(track.Note(2).IsApplied());
    track.RestoreAllMutants();
    EXPECT_EQ(masterLoop(), withMutant);
    track.RemoveAllMutants(true);
    EXPECT_EQ(masterLoop(), before);
    EXPECT_EQ(track.NoteCount(), 3);
}

// A duplicated layer sounds exactly as its layer: sound, shape, volume, balance and kept
// notes; a proposal under review stays behind.
TEST_F(MixedLayer, ADuplicateSoundsExactlyAsItsLayer) {
    track.setDistortion(40);
    track.AddNoteByPos(2, 2, 3, 0.5f, 0.2f, 1.0f, false, true, true, true, 2);
    const std::unique_ptr<clsTrack> copy = track.Duplicate();
    // The copy starts out of the mix, so making it does not change the loop.
    EXPECT_FALSE(copy->IsAdded());
    EXPECT_EQ(copy->NoteCount(), 3);
    EXPECT_EQ(copy->Shape(), track.Shape());
    EXPECT_EQ(copy->SourcePath(), track.SourcePath());
    // The mutant is not copied, so it must leave the original before the two can be compared.
    track.RemoveAllMutants(true);
    other.setIsAdded(false);
    // With the other layer muted, the loop now holds the original alone. The copy then takes its
    // place and must give the same values.
    const std::vector<int32_t> alone = masterLoop();
    track.setIsAdded(false);
    copy->setIsAdded(true);
    EXPECT_EQ(masterLoop(), alone);
    copy->setIsAdded(false);
    EXPECT_EQ(test::nonZeroEntries(masterLoop()), 0);
}

TEST_F(MixedLayer, RemovingANoteTakesOutItsPastes) {
    // Position 1 puts the new note first, which is why index 1 removes it again.
    track.AddNoteByPos(1, 3, 3, 0.45f, -0.1f, 1.1f, true, false, true, true, 1);
    EXPECT_NE(masterLoop(), before);
    track.RemoveNoteByIndex(1);
    EXPECT_EQ(masterLoop(), before);
    // A muted layer's notes have already been taken out. Subtracting one again on removal would
    // leave its negative in the loop.
    track.setIsAdded(false);
    std::vector<int32_t> without = masterLoop();
    track.RemoveNoteByIndex(2);  // not in the mix: nothing to take out
    EXPECT_EQ(masterLoop(), without);
}

// Notes added to a muted layer are stored but not mixed, and the mutant calls must respect the
// mute as well.
TEST_F(MixedLayer, MutedLayerTakesNewNotesWithoutMixing) {
    track.setIsAdded(false);
    std::vector<int32_t> muted = masterLoop();
    clsNoteInfo& note = track.AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, true, false, true, true, 0);
    EXPECT_FALSE(note.IsApplied());
    EXPECT_EQ(masterLoop(), muted);
    track.RemoveAllMutants(false);
    track.RestoreAllMutants();
    EXPECT_EQ(masterLoop(), muted);
}

// Muting or unmuting a layer announces its number of notes and then advances once for each. A bar
// that is already running belongs to an outer operation, so its maximum must not be set again.
TEST_F(MixedLayer, ProgressFollowsWholeLayerOperations) {
    test::RecordingProgress progress;
    track.setStatusBar(&progress);
    track.setIsAdded(false);
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"Max_Let 3 Mixing...", "Advance", "Advance", "Advance"}));
    EXPECT_FALSE(progress.active);

    progress.calls.clear();
    progress.Max_Let(10, "Loading tracks...");
    // Forgets the call that started the outer bar while leaving it active, so that just the
    // layer's own calls are compared.
    progress.calls.clear();
    track.setIsAdded(true);
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"Advance", "Advance", "Advance"}))
        << "a running bar is advanced, not restarted";

    progress.calls.clear();
    clsTrack empty;
    empty.setStatusBar(&progress);
    // Marks the outer bar as finished, so the empty layer starts one of its own. With no notes to
    // mix, it needs neither a sound nor a song here.
    progress.active = false;
    empty.setIsAdded(false);
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"Max_Let 0 Mixing..."}));

    progress.calls.clear();
    track.AddNoteByPos(1, 1, 1, 0.5f, 0.0f, 1.0f, false, true, false, false, 0);
    track.RemoveAllMutants(true);
    EXPECT_TRUE(progress.calls.empty()) << "single notes show no progress";
}

// What cannot be mixed must be found before the first paste. Otherwise a throw would leave part of
// the layer in the loop while it still counts as muted.
TEST_F(MixedLayer, UnmixableLayersFailBeforeChangingAnything) {
    track.setIsAdded(false);
    std::vector<int32_t> muted = masterLoop();

    // The second note is the bad one, so a check made note by note while mixing would already have
    // pasted the first. The note is edited while the layer is muted.
    track.Note(2).setPitchRatio(0.0f);
    EXPECT_THROW(track.setIsAdded(true), MixError);
    EXPECT_FALSE(track.IsAdded());
    EXPECT_EQ(masterLoop(), muted);
    track.Note(2).setPitchRatio(std::nanf(""));
    EXPECT_THROW(track.setIsAdded(true), MixError);
    // Positive and finite, so tests for zero and NaN do not catch it; it needs a lower limit of
    // its own.
    track.Note(2).setPitchRatio(4.7e-10f);
    try {
        track.setIsAdded(true);
        ADD_FAILURE() << "a pitch far below any sound's was mixed";
    } catch (const MixError& e) {
        EXPECT_STREQ(e.what(), "a note's pitch ratio of 4.7e-10 is too low to be played");
    }
    // Pitch is made valid again, so the next throw can come from the volume alone.
    track.Note(2).setPitchRatio(1.0f);
    track.Note(2).setVolume(INFINITY);
    EXPECT_THROW(track.setIsAdded(true), MixError);
    EXPECT_EQ(masterLoop(), muted);

    clsTrack silent;  // no sample
    silent.setSongStructure(&song);
    EXPECT_THROW(silent.AddNoteByPos(1, 1, 1, 0.5f, 0.0f, 1.0f, false, false, false, false, 0), MixError);
    // The note that could not be mixed must not stay in the list either.
    EXPECT_EQ(silent.NoteCount(), 0);

    clsTrack homeless;  // no structure
    homeless.setWaveResources(&resources);
    ASSERT_TRUE(homeless.LoadTrackWave("KICK3", true));
    EXPECT_THROW(homeless.AddNoteByPos(1, 1, 1, 0.5f, 0.0f, 1.0f, false, false, false, false, 0), MixError);
    EXPECT_EQ(masterLoop(), muted);
}

}  // namespace
}  // namespace tabulon
