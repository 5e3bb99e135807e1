// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "MixRules.h"
#include "ModelTestSupport.h"
#include "NoteExpansion.h"
#include "NoteFeel.h"
#include "RhythmFile.h"
#include "Swing.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon {
namespace {

using test::masterLoop;

TEST(NoteFeel, StoredValuesAreClampedIntoHalfATick) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float stored, feel;
    } cases[] = {{0.0f, 0.0f},   {0.3f, 0.3f},    {-0.5f, -0.5f}, {0.5f, 0.5f}, {7.0f, 0.5f},
                 {-7.0f, -0.5f}, {inf, 0.5f},     {-inf, -0.5f},  {std::nanf(""), 0.0f}};
    for (const Case& c : cases) EXPECT_EQ(clampFeel(c.stored), c.feel) << c.stored;
}

// Tempo 120: a tick of a 4/4 rhythm is 5512.5 frames, so a quarter of it rounds to 1378
// (1378.125) and half of it to 2756 (2756.25).
class FeelLayer : public test::LayerFixture {
protected:
    void SetUp() override {
        test::LayerFixture::SetUp();
        set_seamless_loop(1);
    }
    void TearDown() override { set_seamless_loop(0); }

    // The loop a fresh structure gets from pasting the layer's sample at these frames with
    // the note's applied values, as the engine pastes in the current mode.
    std::vector<int32_t> reference(const clsNoteInfo& note, const std::vector<int32_t>& frames) {
        song.SetStructure(song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), song.Tempo());
        for (int32_t frame : frames)
            paste_buffer(track.SampleData().data(), track.SampleCount(), frame, track.SampleChannels(),
                         pasteVolumeFor(note.AppliedVolume()), note.AppliedPan(), note.PitchRatio());
        return masterLoop();
    }
};

TEST_F(FeelLayer, OffsetMovesEveryRepeatByTheRoundedShareOfATick) {
    struct Case {
        float feel;
        int32_t offset;
    } cases[] = {{0.0f, 0}, {0.25f, 1378}, {-0.25f, -1378}, {0.5f, 2756}, {-0.1f, -551}};
    for (const Case& c : cases) {
        while (track.NoteCount() > 0) track.RemoveNoteByIndex(1);
        song.SetStructure(2, 4, 4, 120);
        // Bars and ticks repeated: (1,3,2) .. (1,3,1) and (2,3,2) .. (2,3,1).
        clsNoteInfo& note = track.AddNoteByPos(1, 3, 2, 0.7f, 0.3f, 1.0f, true, false, false, true, 0);
        track.SetNoteFeel(note, c.feel);
        const std::vector<int32_t> mixed = masterLoop();
        std::vector<int32_t> frames;
        forEachGridPosition(note, 2, 4, 4, [&](GridPosition at) {
            frames.push_back(song.GetAbsPos(at.bar, at.beat, at.tick) + c.offset);
        });
        ASSERT_EQ(frames.size(), 8u);
        EXPECT_EQ(mixed, reference(note, frames)) << c.feel;
    }
}

TEST_F(FeelLayer, EarlyFirstCellWrapsWhenSeamlessAndStartsAtZeroWhenCut) {
    for (bool seamless : {true, false}) {
        while (track.NoteCount() > 0) track.RemoveNoteByIndex(1);
        set_seamless_loop(seamless ? 1 : 0);
        song.SetStructure(2, 4, 4, 120);
        clsNoteInfo& note = track.AddNoteByPos(1, 1, 1, 0.9f, 0.0f, 1.0f, false, false, false, false, 0);
        track.SetNoteFeel(note, -0.5f);
        const int32_t expected = seamless ? 176400 - 2756 : 0;
        EXPECT_EQ(notePasteFrame(song, {1, 1, 1}, -0.5f, seamless), expected);
        const std::vector<int32_t> mixed = masterLoop();
        EXPECT_EQ(mixed, reference(note, {expected})) << seamless;
    }
}

TEST_F(FeelLayer, RemovalTakesOutExactlyWhatWentIn) {
    track.AddNoteByPos(1, 1, 1, 0.8f, -0.5f, 1.0f, true, false, true, true, 0);
    track.AddNoteByPos(2, 4, 4, 0.6f, 0.5f, 0.75f, false, false, false, false, 0);
    const std::vector<int32_t> plain = masterLoop();
    track.SetNoteFeel(track.Note(1), -0.5f);  // the first repeat wraps round the loop's end
    track.SetNoteFeel(track.Note(2), 0.5f);   // the last cell, late
    EXPECT_NE(masterLoop(), plain);
    track.SetNoteFeel(track.Note(1), 0.0f);
    track.SetNoteFeel(track.Note(2), 0.0f);
    EXPECT_EQ(masterLoop(), plain) << "moving back restores the loop";

    // As the loop option does: out under one mode, in under the other, and out again.
    track.SetNoteFeel(track.Note(1), -0.37f);
    track.RepasteApplied(true);
    EXPECT_EQ(test::nonZeroEntries(masterLoop()), 0);
    set_seamless_loop(0);
    track.RepasteApplied(false);
    EXPECT_NE(test::nonZeroEntries(masterLoop()), 0);
    track.setIsAdded(false);
    EXPECT_EQ(test::nonZeroEntries(masterLoop()), 0);
}

TEST_F(FeelLayer, MutedLayerTakesANewFeelWithoutMixing) {
    clsNoteInfo& note = track.AddNoteByPos(1, 2, 2, 0.8f, 0.0f, 1.0f, false, false, false, false, 0);
    track.setIsAdded(false);
    track.SetNoteFeel(note, 0.25f);
    EXPECT_EQ(note.NormPos(), 0.25f);
    EXPECT_EQ(test::nonZeroEntries(masterLoop()), 0);
    track.setIsAdded(true);
    EXPECT_EQ(masterLoop(), reference(note, {song.GetAbsPos(1, 2, 2) + 1378}));
}

// A note record whose NormPos holds the given bits; everything else plain.
std::vector<uint8_t> recordWithNormPos(uint32_t bits) {
    std::vector<uint8_t> r(clsNoteInfo::kRecordSize, 0);
    r[0] = r[1] = r[2] = 1;
    for (int i = 0; i < 4; ++i) r[size_t(3 + i)] = uint8_t(bits >> (8 * i));
    return r;
}

uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

TEST(NoteFeelRecord, OddValuesAreClampedOnReadingAndWrittenBackAsReadUntilChanged) {
    struct Case {
        uint32_t bits;
        float feel;
    } cases[] = {{0x7FC00001u, 0.0f}, {0xFFC00000u, 0.0f}, {bitsOf(7.0f), 0.5f},
                 {bitsOf(-0.75f), -0.5f}, {bitsOf(0.125f), 0.125f}};
    for (const Case& c : cases) {
        test::TempPath in("feel-in"), out("feel-out"), changed("feel-changed");
        test::writeFile(in.str(), recordWithNormPos(c.bits));
        clsNoteInfo note;
        {
            RhythmFile file(in.str(), RhythmFile::Mode::Read);
            note.OpenObject(file);
        }
        EXPECT_EQ(note.NormPos(), c.feel) << std::hex << c.bits;
        {
            RhythmFile file(out.str(), RhythmFile::Mode::Write);
            note.SaveObject(file);
        }
        EXPECT_EQ(test::readFile(out.str()), recordWithNormPos(c.bits)) << "untouched: the bits as read";
        note.setNormPos(-0.2f);
        {
            RhythmFile file(changed.str(), RhythmFile::Mode::Write);
            note.SaveObject(file);
        }
        EXPECT_EQ(test::readFile(changed.str()), recordWithNormPos(bitsOf(-0.2f)));
    }
}

// A 16-step hihat: one note on every tick of a 4/4 bar.
class Hihat : public FeelLayer {
protected:
    void SetUp() override {
        FeelLayer::SetUp();
        song.SetStructure(1, 4, 4, 120);
        for (int16_t beat = 1; beat <= 4; ++beat)
            for (int16_t tick = 1; tick <= 4; ++tick)
                track.AddNoteByPos(1, beat, tick, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
    }
    std::vector<clsTrack*> layers{&track};
};

TEST_F(Hihat, SwingMovesExactlyTheOffTicks) {
    track.SetNoteFeel(track.Note(1), -0.2f);  // a per-note feel on an on-tick goes too
    track.SetNoteFeel(track.Note(2), 0.1f);
    EXPECT_EQ(ApplySwing(track, 4, 33), 9);
    EXPECT_EQ(RhythmSwing(layers, 4), 33);
    const std::vector<int32_t> swung = masterLoop();

    // 0.33 in single precision times 5512.5 is 1819.12...
    std::vector<int32_t> frames;
    for (int16_t beat = 1; beat <= 4; ++beat)
        for (int16_t tick = 1; tick <= 4; ++tick)
            frames.push_back(song.GetAbsPos(1, beat, tick) + (tick % 2 == 0 ? 1819 : 0));
    EXPECT_EQ(swung, reference(track.Note(1), frames));
    for (const auto& note : track.ExistingNotes())
        EXPECT_EQ(note->NormPos(), note->Tick() % 2 == 0 ? 0.33f : 0.0f);

    song.SetStructure(1, 4, 4, 120);
    track.RepasteApplied(false);
    EXPECT_EQ(ApplySwing(track, 4, 0), 8);
    EXPECT_EQ(RhythmSwing(layers, 4), 0);
    EXPECT_EQ(masterLoop(), reference(track.Note(1), {0, 5512, 11025, 16538, 22050, 27562, 33075, 38588, 44100,
                                                      49612, 55125, 60638, 66150, 71662, 77175, 82688}));
}

TEST_F(Hihat, RhythmSwingIsTheMostCommonOffTickFeel) {
    EXPECT_EQ(RhythmSwing(layers, 4), 0);
    track.SetNoteFeel(track.Note(2), 0.25f);
    EXPECT_EQ(RhythmSwing(layers, 4), 0) << "seven off-ticks still on the grid";
    for (int i : {4, 6, 8, 10}) track.SetNoteFeel(track.Note(i), 0.25f);
    EXPECT_EQ(RhythmSwing(layers, 4), 25);
    for (int i : {12, 14, 16}) track.SetNoteFeel(track.Note(i), 0.4f);
    EXPECT_EQ(RhythmSwing(layers, 4), 25);
    track.SetNoteFeel(track.Note(1), 0.4f);  // an on-tick does not count
    EXPECT_EQ(RhythmSwing(layers, 4), 25);
    track.SetNoteFeel(track.Note(10), 0.4f);
    EXPECT_EQ(RhythmSwing(layers, 4), 25) << "a tie keeps the smaller feel";
    for (int i : {2, 4, 6, 8}) track.SetNoteFeel(track.Note(i), -0.3f);
    EXPECT_EQ(RhythmSwing(layers, 4), 0) << "an early feel is no swing";
    EXPECT_EQ(RhythmSwing(layers, 3), 0);
    EXPECT_EQ(ApplySwing(track, 3, 20), 0) << "three ticks a beat do not swing";
}

// Sixteenth hats as one note repeating on every tick of every beat: the swing goes to its
// off-tick repeats, the rhythm reports it, and taking it away leaves the note as it was.
TEST_F(FeelLayer, SwingMovesTheOffTickRepeatsOfANoteRepeatingEveryTick) {
    song.SetStructure(1, 4, 4, 120);
    clsNoteInfo& hats = track.AddNoteByPos(1, 1, 1, 0.5f, 0.0f, 1.0f, true, false, true, true, 0);
    std::vector<clsTrack*> layers{&track};
    EXPECT_FALSE(NotesShowSwing(layers, 3));
    EXPECT_TRUE(NotesShowSwing(layers, 4));
    EXPECT_EQ(SwingChanges(track, 4, 33), 1);
    EXPECT_EQ(ApplySwing(track, 4, 33), 1);
    EXPECT_EQ(SwingChanges(track, 4, 33), 0);
    EXPECT_EQ(RhythmSwing(layers, 4), 33);
    EXPECT_EQ(hats.NormPos(), 0.0f);
    EXPECT_EQ(hats.RepeatSwing(), 33);

    std::vector<int32_t> frames;
    for (int16_t beat = 1; beat <= 4; ++beat)
        for (int16_t tick = 1; tick <= 4; ++tick)
            frames.push_back(song.GetAbsPos(1, beat, tick) + (tick % 2 == 0 ? 1819 : 0));
    const std::vector<int32_t> swung = masterLoop();
    EXPECT_EQ(swung, reference(hats, frames));

    // The loop takes the note out exactly as it went in, and straight hats sound again.
    song.SetStructure(1, 4, 4, 120);
    track.RepasteApplied(false);
    EXPECT_EQ(ApplySwing(track, 4, 0), 1);
    EXPECT_EQ(RhythmSwing(layers, 4), 0);
    for (int16_t i = 0; i < 16; ++i) frames[size_t(i)] = song.GetAbsPos(1, int16_t(i / 4 + 1), int16_t(i % 4 + 1));
    EXPECT_EQ(masterLoop(), reference(hats, frames));
}

// A note's own feel moves every place it sounds at; the repeats' swing adds to it on the
// off-ticks alone, and only for a note that repeats every tick.
TEST(NoteFeel, PositionFeelAddsTheRepeatSwingOnOffTicks) {
    clsNoteInfo note;
    note.setTick(1);
    note.setNormPos(-0.1f);
    note.setRepeatSwing(30);
    // The sum in double precision, rounded to single precision once.
    const float swung = float(double(-0.1f) + double(0.3f));
    struct Case {
        bool allTicks;
        int16_t tick, ticksPerBeat;
        float feel;
    } cases[] = {{false, 2, 4, -0.1f}, {true, 1, 4, -0.1f}, {true, 2, 4, swung},
                 {true, 4, 4, swung},  {true, 2, 3, -0.1f}};
    for (const Case& c : cases) {
        note.setAllTicks(c.allTicks);
        EXPECT_EQ(positionFeel(note, GridPosition{1, 1, c.tick}, c.ticksPerBeat), c.feel)
            << c.allTicks << " " << c.tick << "/" << c.ticksPerBeat;
    }
    note.setNormPos(0.4f);
    EXPECT_EQ(positionFeel(note, GridPosition{1, 1, 2}, 4), 0.5f) << "kept within half a tick";
}

// The repeats' swing lives in the note record's first reserved word: read back as written,
// and a word no version writes (outside 0..50) is no swing but goes back to the file as read.
TEST(NoteFeelRecord, RepeatSwingIsTheFirstReservedWord) {
    for (int32_t word : {0, 25, 50, 51, -3, 0x7FFFFFFF}) {
        test::TempPath in("swing-in"), out("swing-out");
        std::vector<uint8_t> record = recordWithNormPos(0);
        std::memcpy(record.data() + 7, &word, 4);
        test::writeFile(in.str(), record);
        clsNoteInfo note;
        {
            RhythmFile file(in.str(), RhythmFile::Mode::Read);
            note.OpenObject(file);
        }
        EXPECT_EQ(note.RepeatSwing(), word >= 0 && word <= 50 ? word : 0) << word;
        {
            RhythmFile file(out.str(), RhythmFile::Mode::Write);
            note.SaveObject(file);
        }
        EXPECT_EQ(test::readFile(out.str()), record) << word;
    }
}

}  // namespace
}  // namespace tabulon
