// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "NoteReview.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

using test::masterLoop;

// A layer of a 2-bar, 4-beat, 4-tick rhythm holding three kept notes, mixed in.
class Review : public test::LayerFixture {
protected:
    // The base fixture is set up first because it provides the track. The loop is recorded after
    // the three notes are in, so base is what the rhythm sounds like without a proposal. The notes
    // are numbered 1 to 3 in the order added, and the tests rely on those numbers.
    void SetUp() override {
        LayerFixture::SetUp();
        track.AddNoteByPos(1, 1, 1, 0.6f, -0.2f, 1.0f, false, false, false, false, 0);
        track.AddNoteByPos(2, 3, 2, 0.45f, 0.3f, 1.0f, true, false, false, false, 0);
        track.AddNoteByPos(1, 4, 4, 0.7f, 0.9f, 1.0f, false, false, true, false, 0);
        base = masterLoop();
    }

    // Puts a proposal under review: the note is added to the track, then the review learns the
    // rhythm's shape and takes over the note's values. The last argument of SetStructure is true
    // for a proposal; tests that open an existing note pass false, and DestroyNote's answer
    // differs accordingly.
    clsNoteInfo& propose(const Proposal& p) {
        clsNoteInfo& note = NoteReview::AddProposal(track, p);
        review.SetStructure(2, 4, 4, true);
        review.SetNote(note);
        return note;
    }

    NoteReview review;
    std::vector<int32_t> base;
    const Proposal proposal{2, 2, 3, 0.4713f, -0.31f, true, false, false};
};

TEST_F(Review, ProposalIsAppendedAsTheOnlyMutantAndDeletingItRestoresTheLoop) {
    // This mutant and the proposal after it must both be gone once the next proposal is added,
    // which leaves the three kept notes plus one.
    track.AddNoteByPos(1, 2, 2, 0.5f, 0.0f, 1.0f, false, true, false, false, 2);  // a left-over mutant
    NoteReview::AddProposal(track, proposal);
    clsNoteInfo& note = propose({1, 3, 1, 0.5f, 0.0f, false, true, false});
    int mutants = 0;
    for (const auto& n : track.ExistingNotes()) mutants += n->IsMutant();
    EXPECT_EQ(mutants, 1);
    ASSERT_EQ(track.NoteCount(), 4);
    EXPECT_EQ(&track.Note(4), &note) << "a proposal is the layer's last note";
    EXPECT_EQ(track.MutantNote(), &note);
    EXPECT_NE(masterLoop(), base);

    EXPECT_FALSE(review.DestroyNote(&track)) << "a deleted proposal leaves the rhythm as it was";
    EXPECT_EQ(track.NoteCount(), 3);
    EXPECT_EQ(masterLoop(), base);
}

// The loops are compared as whole numbers with no tolerance, so taking a note out must remove
// exactly what putting it in had added. Even a difference of one in a single sample would fail.
TEST_F(Review, EveryChangeUndoneGivesTheLoopBackBitForBit) {
    propose(proposal);
    const std::vector<int32_t> proposed = masterLoop();

    NoteReview::MuteNote(track);
    EXPECT_EQ(masterLoop(), base) << "muted: out of the loop";
    EXPECT_EQ(track.NoteCount(), 4) << "muted: still in the layer";
    NoteReview::UnmuteNote(track);
    EXPECT_EQ(masterLoop(), proposed);

    ASSERT_NE(review.MoveNote(track, 1, 4, 2), nullptr);
    EXPECT_EQ(review.Values().Bar, 1);
    EXPECT_EQ(review.Values().Beat, 4);
    EXPECT_EQ(review.Values().Tick, 2);
    EXPECT_NE(masterLoop(), proposed);
    // Back to the place the proposal was made for, so the loop must match the one recorded at the
    // start.
    review.MoveNote(track, 2, 2, 3);
    EXPECT_EQ(masterLoop(), proposed);

    struct Change { const char* what; void (*set)(NoteReview&, bool there); };
    // Each entry sets a value away from the proposal's and back again. The setters change only the
    // review's values; the loop follows when RemixNote is called. Bars run the other way round
    // because the proposal starts with all bars set.
    const Change changes[] = {
        {"volume", [](NoteReview& r, bool there) { r.setVolume(there ? 0.8f : 0.4713f); }},
        {"pan", [](NoteReview& r, bool there) { r.setPan(there ? 1.0f : -0.31f); }},
        {"bars", [](NoteReview& r, bool there) { r.setAllBars(!there); }},
        {"beats", [](NoteReview& r, bool there) { r.setAllBeats(there); }},
        {"ticks", [](NoteReview& r, bool there) { r.setAllTicks(there); }},
    };
    for (const Change& c : changes) {
        c.set(review, true);
        review.RemixNote(track);
        EXPECT_NE(masterLoop(), proposed) << c.what;
        c.set(review, false);
        review.RemixNote(track);
        EXPECT_EQ(masterLoop(), proposed) << c.what;
    }

    review.setVolume(0.8f);
    clsNoteInfo* note = review.RemixNote(track);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Volume(), 0.8f);
    EXPECT_EQ(note->RootBar(), 2) << "a remix keeps the place the note was moved to";

    review.DestroyNote(&track);
    EXPECT_EQ(masterLoop(), base);
}

// Ticking "every tick" in a swinging rhythm swings the new repeats on the off-ticks and leaves
// the note's own place as it sounded; unticking gives that place its feel back.
TEST(ReviewRepeats, EveryTickKeepsTheSwingOfEachPlace) {
    // Tick 2 of 4 with feel 0.3 and swing 30 gives up 0.30 of its own feel, leaving 0, since its
    // repeats now carry the swing. Tick 3 is not an off-tick and keeps its -0.1. With three ticks
    // per beat nothing swings, so the feel stays at 0.3 and the repeat swing is 0.
    struct Case {
        int16_t tick, ticksPerBeat;
        float feel, everyTickFeel;
        int16_t repeatSwing;
    } cases[] = {{2, 4, 0.3f, 0.0f, 30}, {1, 4, 0.0f, 0.0f, 30}, {3, 4, -0.1f, -0.1f, 30}, {2, 3, 0.3f, 0.3f, 0}};
    for (const Case& c : cases) {
        NoteReview review;
        clsNoteInfo note;
        note.setTick(c.tick);
        note.setNormPos(c.feel);
        review.SetNote(note);
        review.setAllTicks(true, c.ticksPerBeat, 30);
        EXPECT_TRUE(review.Values().AllTicks);
        EXPECT_EQ(review.Values().NormPos, c.everyTickFeel) << c.tick << "/" << c.ticksPerBeat;
        EXPECT_EQ(review.Values().RepeatSwing, c.repeatSwing) << c.tick << "/" << c.ticksPerBeat;
        review.setAllTicks(false, c.ticksPerBeat, 30);
        EXPECT_EQ(review.Values().NormPos, c.feel) << c.tick << "/" << c.ticksPerBeat;
        EXPECT_EQ(review.Values().RepeatSwing, 0);
    }
}

TEST_F(Review, KeptNoteIsOrdinaryAndStaysInTheLoop) {
    clsNoteInfo& note = propose(proposal);
    const std::vector<int32_t> proposed = masterLoop();
    // Keeping works on the note in place: the same object is returned with its mutant flag
    // cleared, and the loop needs no change because the note was already in it.
    EXPECT_EQ(NoteReview::KeepNote(track), &note);
    EXPECT_FALSE(note.IsMutant());
    EXPECT_EQ(track.MutantNote(), nullptr);
    EXPECT_EQ(masterLoop(), proposed);
}

TEST_F(Review, OpenedNoteKeepsItsPlaceAndCancelRestoresIt) {
    const NoteValues before = NoteValues::Of(track.Note(2));
    // Opening turns an existing note into the mutant without moving it in the list, unlike a
    // proposal, which goes to the end.
    clsNoteInfo& note = NoteReview::OpenNote(track, 2);
    EXPECT_EQ(&track.Note(2), &note);
    EXPECT_TRUE(note.IsMutant());
    EXPECT_EQ(NoteValues::Of(note), before);
    EXPECT_EQ(masterLoop(), base) << "the opened note sounds as it did";

    review.SetStructure(2, 4, 4, false);
    review.SetNote(note);
    // The values to go back to are recorded before the first edit; taken later, they would already
    // hold the changes.
    review.SetOrigNote(note);
    review.MoveNote(track, 1, 1, 4);
    review.setVolume(0.9f);
    review.setAllBeats(true);
    review.RemixNote(track);
    // The note is out of the loop when the edit is cancelled, so cancelling has to restore its old
    // values and also mix it in again.
    NoteReview::MuteNote(track);
    ASSERT_NE(masterLoop(), base);

    clsNoteInfo* cancelled = review.CancelEdit(track);
    ASSERT_EQ(cancelled, &track.Note(2)) << "cancel keeps the note at its place in the list";
    EXPECT_EQ(NoteValues::Of(*cancelled), before);
    EXPECT_FALSE(cancelled->IsMutant());
    EXPECT_EQ(track.NoteCount(), 3);
    EXPECT_EQ(masterLoop(), base) << "cancel of a muted note pastes it back with its old values";
}

TEST_F(Review, DeletingAnOpenedNoteChangesTheRhythm) {
    NoteReview::OpenNote(track, 1);
    review.SetStructure(2, 4, 4, false);
    // True means the rhythm is no longer what it was, as an opened note was part of it. Deleting a
    // proposal returns false.
    EXPECT_TRUE(review.DestroyNote(&track));
    EXPECT_EQ(track.NoteCount(), 2);
    EXPECT_EQ(track.Note(1).RootBar(), 2) << "the others keep their order";
}

TEST(NoteReviewSliders, VolumeAndPanMapToWholeSliderSteps) {
    struct Case { float value; int position; };
    const Case cases[] = {{0.47f, 47}, {0.5f, 50}, {0.125f, 12}, {0.375f, 38}, {-1.0f, -100},
                          {1.0f, 100}, {0.4713f, 47}, {-0.315f, -31}};
    for (const Case& c : cases) EXPECT_EQ(NoteReview::SliderValueOf(c.value), c.position) << c.value;
    EXPECT_EQ(NoteReview::ValueOfSlider(80), 0.8f);
    EXPECT_EQ(NoteReview::ValueOfSlider(-31), -0.31f);
}

}  // namespace
}  // namespace tabulon
