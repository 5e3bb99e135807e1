// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "AllocationCanFail.h"
#include "ModelErrors.h"
#include "ModelTestSupport.h"
#include "Numerics.h"
#include "RhythmFile.h"
#include "clsSongStructure.h"
#include "mixcore.h"

namespace tabulon {
namespace {

using test::masterLoop;

// Checks how a song's shape and tempo become frame counts, how the metronome's clicks enter and
// leave the mixed loop, and how the 16-byte structure record is saved and read. SetStructure also
// sizes the loop of the mixing engine, which is shared state outside the song object; masterLoop
// and copy_master_buffer look at that loop. A test therefore sets the structure before it pastes
// or compares. The metronome tests also load the click sounds before switching the clicks on.
TEST(RoundHalfEven, TiesGoToEvenAndOverflowThrows) {
    // A tie goes to the even neighbour: 5512.5 gives 5512, but 16537.5 gives 16538.
    // 0.49999999999999994 is the largest double below one half; adding 0.5 and cutting off the
    // fraction would wrongly give 1.
    struct Case {
        double x;
        int32_t expected;
    } cases[] = {{5512.5, 5512}, {16537.5, 16538}, {326625.5, 326626}, {-2.5, -2}, {-3.5, -4},
                 {0.49999999999999994, 0}, {2.5000000001, 3}, {2147483647.0, 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.x), c.expected) << c.x;
    // 2147483647.5 is a tie whose even neighbour, 2147483648, is one more than int32_t can hold.
    for (double bad : {2147483647.5, -2147483649.0, std::nan(""), double(INFINITY)})
        EXPECT_THROW(roundHalfEven(bad), OverflowError) << bad;
}

TEST(SongStructure, BeatAndLoopLengths) {
    // A beat is 60 * 44100 / tempo frames, rounded, and the loop is a whole number of such beats.
    // At tempo 160 the beat is 16537.5, rounded to 16538, so four beats make 66152 frames and not
    // 66150.
    struct Case {
        int16_t tempo, bars, beats;
        int32_t beatLength, loopLength;
    } cases[] = {{120, 1, 4, 22050, 88200}, {160, 1, 4, 16538, 66152}, {110, 2, 3, 24055, 144330},
                 {80, 4, 5, 33075, 661500}};
    for (const Case& c : cases) {
        clsSongStructure song;
        song.SetStructure(c.bars, c.beats, 4, c.tempo);
        EXPECT_EQ(clsSongStructure::BeatLengthFor(c.tempo), c.beatLength) << c.tempo;
        EXPECT_EQ(song.LoopLength(), c.loopLength) << c.tempo;
        // With no destination the call only returns the loop's size in values, two for each frame.
        EXPECT_EQ(copy_master_buffer(nullptr, 0), 2 * c.loopLength) << "the engine's loop follows";
    }
}

// A loop whose buffers the system cannot give is an error naming what was short, never an
// engine left without buffers that plays and exports silence.
#if TABULON_ALLOCATION_CAN_FAIL
void setUpALoopBeyondTheMemoryLimit() {
    rlimit limit;
    // 768 MiB of address space. The limit applies to the whole process, so this function must run
    // in a child process of its own.
    limit.rlim_cur = limit.rlim_max = rlim_t(768) << 20;
    ::setrlimit(RLIMIT_AS, &limit);
    clsSongStructure song;
    try {
        // A beat at tempo 20 is 132,300 frames, times 100 * 16 beats. At two 32-bit values a frame
        // that is about 1.69 GB, well over the limit.
        song.SetStructure(100, 16, 4, 20);  // 211,680,000 frames
    } catch (const OutOfMemoryError& e) {
        std::fputs(e.what(), stderr);
        // _Exit flushes no streams, but stderr is unbuffered, so the message still reaches the
        // parent. Code 3 tells the expected error from a normal end, 0.
        std::_Exit(3);
    }
    std::_Exit(0);
}

TEST(SongStructure, ALoopThatCannotBeHeldIsAnError) {
    // EXPECT_EXIT runs the call in a child process and matches the text against what the child
    // wrote to stderr.
    EXPECT_EXIT(setUpALoopBeyondTheMemoryLimit(), ::testing::ExitedWithCode(3),
                "not enough memory to hold a loop of 211680000 frames");
}
#endif

TEST(SongStructure, UnitDelay) {
    // A tick comes from the unrounded beat: at tempo 160 with 3 ticks, 16537.5 / 3 = 5512.5 goes
    // to the even 5512, whereas the rounded beat, 16538 / 3, would give 5513.
    struct Case {
        int16_t tempo, ticks;
        int32_t expected;
    } cases[] = {{120, 4, 5512}, {80, 4, 8269}, {160, 3, 5512}, {100, 3, 8820}};
    for (const Case& c : cases) {
        clsSongStructure song;
        song.SetStructure(1, 4, c.ticks, c.tempo);
        EXPECT_EQ(song.UnitDelay(), c.expected) << c.tempo << " " << c.ticks;
    }
}

TEST(SongStructure, GetAbsPosRoundsEachStep) {
    // Positions build on the rounded beat. At tempo 110, bar 2 beat 3 of 3 lies five beats in: 5 *
    // 24055 = 120275. Tick 4 of 4 adds three quarters of a beat, 18041.25, giving 138316; three
    // ticks rounded one by one to 6014 would end a frame later. A position before the loop becomes
    // 1, and one past it becomes the loop length.
    struct Case {
        int16_t tempo, bars, beats, ticks;
        int16_t bar, beat, tick;
        int32_t expected;
    } cases[] = {
        {120, 1, 4, 4, 1, 1, 1, 0},       {120, 1, 4, 4, 1, 2, 3, 33075},
        {110, 2, 3, 4, 2, 1, 1, 72165},   {110, 2, 3, 4, 2, 3, 1, 120275},
        {110, 2, 3, 4, 2, 3, 4, 138316},  {160, 4, 5, 4, 4, 5, 4, 326626},
        {160, 4, 5, 4, 4, 5, 1, 314222},  {120, 1, 4, 4, 1, 4, 4, 82688},   // last tick, before the end
        {120, 1, 4, 4, 0, 1, 1, 1},       {120, 1, 4, 4, 3, 1, 1, 88200},   // clamped
    };
    for (const Case& c : cases) {
        clsSongStructure song;
        song.SetStructure(c.bars, c.beats, c.ticks, c.tempo);
        // The last argument is 0.75 throughout, yet the expected positions contain no share of it.
        EXPECT_EQ(song.GetAbsPos(c.bar, c.beat, c.tick, 0.75f), c.expected)
            << c.tempo << ": " << c.bar << "," << c.beat << "," << c.tick;
    }
}

TEST(SongStructure, MetroVolumeIsClamped) {
    clsSongStructure song;
    EXPECT_EQ(song.MetroVolume(), 1.0f);
    // The first element names std::pair so that the type of the list can be deduced; the others
    // convert to it. NaN fails ordinary comparisons, so it needs a case of its own and must come
    // out as 0.
    for (auto [in, out] : {std::pair{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.075f, 0.075f}, {std::nanf(""), 0.0f}}) {
        song.setMetroVolume(in);
        EXPECT_EQ(song.MetroVolume(), out) << in;
    }
}

TEST(SongStructure, RejectsImpossibleShapesWithoutChange) {
    clsSongStructure song;
    song.SetStructure(2, 4, 4, 120);
    EXPECT_THROW(song.SetStructure(1, 4, 4, 0), ModelError);
    EXPECT_THROW(song.SetStructure(0, 4, 4, 120), ModelError);
    // 200 * 200 = 40000 exceeds 32767, although each factor fits.
    EXPECT_THROW(song.SetStructure(200, 200, 4, 120), OverflowError);  // bars x beats beyond 16 bits
    EXPECT_EQ(song.Bars(), 2);
    // 2 * 4 beats of 22050 frames: the loop from before the three refused calls.
    EXPECT_EQ(song.LoopLength(), 176400);
}

// Gives each test a song with two loaded clicks. They differ in length and noise seed, so swapping
// accent and regular would change the loop.
class Metronome : public ::testing::Test {
protected:
    void SetUp() override {
        // The multiple scales song volumes for the engine: the click volume 0.4 set below is
        // pasted as 40, the figure used in the hand-made pastes.
        set_volume_multiple(100.0f);
        resources.images["ACCENT"] = test::wavImage16(test::noiseValues(900, 1), 1);
        resources.images["REGULAR"] = test::wavImage16(test::noiseValues(700, 2), 1);
        song.LoadMetronome(resources);
        song.setMetroVolume(0.4f);
    }
    test::FakeResources resources;
    clsSongStructure song;
};

TEST_F(Metronome, ClicksFallOnEveryBeat) {
    song.SetStructure(1, 3, 4, 120);
    song.setMetronomeOn(true);
    std::vector<int32_t> clicked = masterLoop();

    // The same pastes made by hand: accent at frame 0, regular clicks one and two beats on.
    song.SetStructure(1, 3, 4, 120);
    // Setting the structure again has emptied the loop; otherwise these pastes would add to the
    // clicks already in it.
    const ClickRecord& a = song.AccentClick();
    const ClickRecord& r = song.RegularClick();
    paste_buffer(a.SampleData.data(), a.SampleCount, 0, a.SampleChannels, 40.0f, 0.0f, 1.0f);
    paste_buffer(r.SampleData.data(), r.SampleCount, 22050, r.SampleChannels, 40.0f, 0.0f, 1.0f);
    paste_buffer(r.SampleData.data(), r.SampleCount, 44100, r.SampleChannels, 40.0f, 0.0f, 1.0f);
    EXPECT_EQ(clicked, masterLoop());
}

TEST_F(Metronome, OnThenOffRestoresTheLoopExactly) {
    song.SetStructure(4, 5, 4, 110);
    const ClickRecord& r = song.RegularClick();
    // With other sound in the loop, switching off by clearing the buffer would not pass: only the
    // clicks may go.
    paste_buffer(r.SampleData.data(), r.SampleCount, 1234, 1, 37.0f, 0.3f, 1.0f);  // something already there
    std::vector<int32_t> before = masterLoop();

    song.setMetronomeOn(true);
    std::vector<int32_t> once = masterLoop();
    EXPECT_NE(once, before);
    song.setMetronomeOn(true);  // already on: nothing more
    EXPECT_EQ(masterLoop(), once);
    // The record keeps the place of its latest paste, here the last beat of the loop.
    EXPECT_EQ(song.RegularClick().Position, song.GetAbsPos(4, 5, 1));

    song.setMetronomeOn(false);
    EXPECT_EQ(masterLoop(), before);
    song.setMetronomeOn(false);
    EXPECT_EQ(masterLoop(), before);
}

TEST_F(Metronome, VolumeChangedWhileOnStillCancels) {
    song.SetStructure(1, 4, 4, 120);
    song.setMetronomeOn(true);
    // The clicks went in at 40. Taking them out at the new 90 would leave an inverted remainder,
    // so removal has to match what was pasted.
    song.setMetroVolume(0.9f);
    song.setMetronomeOn(false);
    EXPECT_EQ(test::nonZeroEntries(masterLoop()), 0);
}

TEST(MetronomeResources, MissingOrBrokenClicksStaySilent) {
    test::FakeResources resources;
    resources.images["ACCENT"] = test::wavImage16(test::noiseValues(100, 3), 1);
    resources.images["ACCENT"].resize(60);  // cut short: the data runs past the image
    clsSongStructure song;
    // REGULAR is absent and ACCENT is cut short; loading must come through both without throwing
    // and leave empty clicks.
    song.LoadMetronome(resources);
    EXPECT_EQ(song.AccentClick().SampleCount, 0);
    EXPECT_EQ(song.RegularClick().SampleCount, 0);
    song.SetStructure(1, 4, 4, 120);
    song.setMetronomeOn(true);
    // The switch still turns on when there is nothing to paste.
    EXPECT_TRUE(song.MetronomeOn());
    EXPECT_EQ(test::nonZeroEntries(masterLoop()), 0);
}

TEST(MetronomeResources, StereoClickKeepsItsChannels) {
    test::FakeResources resources;
    resources.images["ACCENT"] = test::wavImage16(test::noiseValues(200, 4), 2);
    resources.images["REGULAR"] = test::wavImage16(test::noiseValues(50, 5), 1);
    clsSongStructure song;
    song.LoadMetronome(resources);
    EXPECT_EQ(song.AccentClick().SampleChannels, 2);
    // SampleCount counts values, not frames: 200 values in two channels are 100 frames.
    EXPECT_EQ(song.AccentClick().SampleCount, 200);
    EXPECT_EQ(song.RegularClick().SampleChannels, 1);
    EXPECT_EQ(song.AccentClick().PitchRatio, 1.0f);
}

// The structure record: six values, 16 bytes.
std::vector<uint8_t> structureRecord(int16_t bars, int16_t beats, int16_t ticks, int32_t loopLength, int16_t tempo,
                                     float metroVolume) {
    // Writes the fields one by one in file order, 2 + 2 + 2 + 4 + 2 + 4 = 16 bytes, without using
    // a song. The loop length is a parameter of its own, so a test can store one that disagrees
    // with the shape.
    test::TempPath path("structure-record");
    {
        RhythmFile out(path.str(), RhythmFile::Mode::Write);
        out.writeInt16(bars);
        out.writeInt16(beats);
        out.writeInt16(ticks);
        out.writeInt32(loopLength);
        out.writeInt16(tempo);
        out.writeFloat(metroVolume);
        out.close();
    }
    return test::readFile(path.str());
}

TEST(SongStructureRecord, SavesSixteenBytesAndReadsThemBack) {
    clsSongStructure song;
    song.SetStructure(2, 3, 4, 110);
    song.setMetroVolume(0.075f);
    test::TempPath path("structure-save");
    {
        RhythmFile out(path.str(), RhythmFile::Mode::Write);
        song.SaveObject(out);
        out.close();
    }
    EXPECT_EQ(test::readFile(path.str()), structureRecord(2, 3, 4, 144330, 110, 0.075f));
}

TEST(SongStructureRecord, OpenRecomputesTheLoopAndSwitchesTheClicksOff) {
    test::FakeResources resources;
    resources.images["ACCENT"] = test::wavImage16(test::noiseValues(100, 6), 1);
    resources.images["REGULAR"] = test::wavImage16(test::noiseValues(100, 7), 1);
    clsSongStructure song;
    song.LoadMetronome(resources);
    song.SetStructure(1, 4, 4, 120);
    // The clicks are on before the record is opened, so reading has to deal with a loop that holds
    // them.
    song.setMetronomeOn(true);

    test::TempPath path("structure-open");
    // 999 is a false loop length. The result must come from tempo 160 and 4 * 5 beats instead:
    // 16538 * 20 = 330760.
    test::writeFile(path.str(), structureRecord(4, 5, 3, 999, 160, 0.5f));
    RhythmFile in(path.str(), RhythmFile::Mode::Read);
    song.OpenObject(in);
    EXPECT_EQ(in.position(), 17);
    EXPECT_EQ(song.LoopLength(), 16538 * 20);
    EXPECT_EQ(song.TicksPerBeat(), 3);
    EXPECT_EQ(song.MetroVolume(), 0.5f);
    EXPECT_FALSE(song.MetronomeOn());
    EXPECT_EQ(copy_master_buffer(nullptr, 0), 2 * 16538 * 20);
    EXPECT_EQ(test::nonZeroEntries(masterLoop()), 0);
}

TEST(SongStructureRecord, HostileRecordsAreRefused) {
    // In the huge loop, tempo 1 makes a beat of 2,646,000 frames and 20 beats 52,920,000. That
    // still fits 32 bits, so an overflow check alone would not refuse it.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"tempo 0", structureRecord(1, 4, 4, 0, 0, 1.0f)},
        {"negative tempo", structureRecord(1, 4, 4, 0, -120, 1.0f)},
        {"huge loop", structureRecord(4, 5, 4, 0, 1, 1.0f)},
        {"zero bars", structureRecord(0, 4, 4, 0, 120, 1.0f)},
        {"too many beats", structureRecord(1, 30000, 4, 0, 120, 1.0f)},
        {"truncated", structureRecord(1, 4, 4, 88200, 120, 1.0f)},
    };
    // Twelve bytes end just after the tempo. The shape is complete and valid and only the click
    // volume is missing, so this catches a reader that applies the shape too early.
    cases[std::size(cases) - 1].bytes.resize(12);
    for (const Case& c : cases) {
        clsSongStructure song;
        song.SetStructure(2, 4, 4, 120);
        test::TempPath path("structure-hostile");
        test::writeFile(path.str(), c.bytes);
        RhythmFile in(path.str(), RhythmFile::Mode::Read);
        // EXPECT_THROW also accepts derived classes, so the refusals may differ in type as long as
        // they are ModelErrors.
        EXPECT_THROW(song.OpenObject(in), ModelError) << c.what;
        EXPECT_EQ(song.Bars(), 2) << c.what;
        EXPECT_EQ(song.LoopLength(), 176400) << c.what;
    }
}

TEST(SongStructureRecord, NotANumberClickVolumeReadsAsSilence) {
    clsSongStructure song;
    test::TempPath path("structure-nan");
    // The rest of the record is valid, so the bad volume is replaced by 0 and the song still
    // opens.
    test::writeFile(path.str(), structureRecord(1, 4, 4, 88200, 120, std::nanf("")));
    RhythmFile in(path.str(), RhythmFile::Mode::Read);
    song.OpenObject(in);
    EXPECT_EQ(song.MetroVolume(), 0.0f);
}

}  // namespace
}  // namespace tabulon
