// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "LoopInfo.h"
#include "ModelErrors.h"
#include "ModelTestSupport.h"
#include "RhythmFile.h"
#include "clsNoteInfo.h"

namespace tabulon {
namespace {

// Checks a note's field limits and its binary record, and the defaults of a new LoopInfo.
// noteRecord supplies the bytes; the record tests write them to a temporary file, let OpenObject
// read them through RhythmFile and look at the result through the getters. One test sends the note
// back out with SaveObject, while others change a field or cut the record short to see what
// reading makes of it.
TEST(NoteInfo, StartsAllZero) {
    clsNoteInfo note;
    EXPECT_EQ(note.RootBar(), 0);
    EXPECT_EQ(note.PitchRatio(), 0.0f);
    EXPECT_FALSE(note.IsApplied());
    EXPECT_FALSE(note.AllBars());
}

// Pointers to the setters and getters let one loop put the three grid fields through the same
// checks.
TEST(NoteInfo, GridFieldsHoldEightBits) {
    using Setter = void (clsNoteInfo::*)(int16_t);
    using Getter = int16_t (clsNoteInfo::*)() const;
    struct Field {
        const char* name;
        Setter set;
        Getter get;
    } fields[] = {{"RootBar", &clsNoteInfo::setRootBar, &clsNoteInfo::RootBar},
                  {"Beat", &clsNoteInfo::setBeat, &clsNoteInfo::Beat},
                  {"Tick", &clsNoteInfo::setTick, &clsNoteInfo::Tick}};
    for (const Field& f : fields) {
        clsNoteInfo note;
        (note.*f.set)(255);
        EXPECT_EQ((note.*f.get)(), 255) << f.name;
        (note.*f.set)(3);
        // 300 fits the int16_t parameter and arrives unchanged, so the setter itself must refuse
        // it rather than keep the low eight bits, 44.
        EXPECT_THROW((note.*f.set)(300), OverflowError) << f.name;
        EXPECT_THROW((note.*f.set)(-1), OverflowError) << f.name;
        EXPECT_EQ((note.*f.get)(), 3) << f.name << " keeps its value";
    }
}

// A 37-byte note record with distinctive values in every field.
std::vector<uint8_t> noteRecord() {
    // Numbers are little-endian: 00 00 40 3F is 0x3F400000, the float 0.75. A flag takes two
    // bytes, all ones for true.
    return {
        2, 3, 4,                          // RootBar, Beat, Tick
        0x00, 0x00, 0x40, 0x3F,           // NormPos 0.75
        0x78, 0x56, 0x34, 0x12,           // NoteReserved1
        0xFF, 0xFF, 0xFF, 0xFF,           // NoteReserved2 -1
        0xFF, 0xFF,                       // AllBeats
        0x00, 0x00,                       // AllTicks
        0xFF, 0xFF,                       // AllBars
        0x39, 0x30, 0x00, 0x00,           // StartPos 12345
        0x00, 0x00, 0x00, 0x3F,           // Volume 0.5
        0x00, 0x00, 0x80, 0xBE,           // Pan -0.25
        0x00, 0x00, 0xC0, 0x3F,           // PitchRatio 1.5
    };
}

TEST(NoteRecord, ReadsEveryFieldAndWritesItBackUnchanged) {
    test::TempPath in("note-in"), out("note-out");
    test::writeFile(in.str(), noteRecord());
    clsNoteInfo note;
    {
        RhythmFile file(in.str(), RhythmFile::Mode::Read);
        note.OpenObject(file);
        // Positions count from 1, so 37 bytes read leave the file at 38.
        EXPECT_EQ(file.position(), 38);
    }
    EXPECT_EQ(note.RootBar(), 2);
    EXPECT_EQ(note.Beat(), 3);
    EXPECT_EQ(note.Tick(), 4);
    EXPECT_EQ(note.NormPos(), 0.5f) << "a feel beyond half a tick is clamped; the file keeps 0.75";
    EXPECT_EQ(note.NoteReserved1(), 0x12345678);
    EXPECT_EQ(note.NoteReserved2(), -1);
    EXPECT_TRUE(note.AllBeats());
    EXPECT_FALSE(note.AllTicks());
    EXPECT_TRUE(note.AllBars());
    EXPECT_EQ(note.StartPos(), 12345);
    EXPECT_EQ(note.Volume(), 0.5f);
    EXPECT_EQ(note.Pan(), -0.25f);
    EXPECT_EQ(note.PitchRatio(), 1.5f);
    EXPECT_FALSE(note.IsApplied());

    RhythmFile file(out.str(), RhythmFile::Mode::Write);
    note.SaveObject(file);
    file.close();
    // Equality of the whole record shows that saving writes the stored 0.75, not the clamped 0.5
    // that NormPos() returns.
    EXPECT_EQ(test::readFile(out.str()), noteRecord());
}

// Volumes the program never writes are read into 0..1: -1 would paste the sound inverted,
// 1e30 saturate the loop. A tiny pitch ratio, whose paste would take minutes, is read as
// the lowest; zero stays zero, which mixing refuses.
TEST(NoteRecord, VolumeAndTinyPitchAreClampedOnReading) {
    // The offsets follow from the layout: 3 + 4 + 4 + 4 + 2 + 2 + 2 + 4 = 25 is Volume, and 33,
    // past Volume and Pan, is PitchRatio. 0.02 lies just above the lowest ratio, 1/64 = 0.015625,
    // and is kept.
    const struct {
        size_t offset;
        float stored, read;
    } cases[] = {{25, -1.0f, 0.0f},  {25, 1e30f, 1.0f}, {25, std::nanf(""), 0.0f}, {25, 0.25f, 0.25f},
                 {33, 4.7e-10f, 1.0f / 64}, {33, 0.0f, 0.0f}, {33, 0.02f, 0.02f}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = noteRecord();
        std::memcpy(bytes.data() + c.offset, &c.stored, 4);
        test::TempPath in("note-clamped");
        test::writeFile(in.str(), bytes);
        RhythmFile file(in.str(), RhythmFile::Mode::Read);
        clsNoteInfo note;
        note.OpenObject(file);
        // NaN equals nothing, itself included, so one that slipped through the clamp would fail
        // here.
        EXPECT_EQ(c.offset == 25 ? note.Volume() : note.PitchRatio(), c.read) << c.offset << " " << c.stored;
    }
}

TEST(NoteRecord, TruncatedRecordThrowsAndLeavesTheNote) {
    std::vector<uint8_t> bytes = noteRecord();
    // Only the last byte of PitchRatio is missing, so the failure comes after the other fields
    // could be read.
    bytes.resize(36);
    test::TempPath in("note-short");
    test::writeFile(in.str(), bytes);
    RhythmFile file(in.str(), RhythmFile::Mode::Read);
    clsNoteInfo note;
    note.setVolume(0.9f);
    EXPECT_THROW(note.OpenObject(file), RhythmFileError);
    // The record holds 0.5 and bar 2; finding the old 0.9 and 0 shows that a failed read leaves no
    // half-loaded note.
    EXPECT_EQ(note.Volume(), 0.9f);
    EXPECT_EQ(note.RootBar(), 0);
}

TEST(LoopInfo, Defaults) {
    LoopInfo info;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(info.Title(), "Untitled");
    EXPECT_EQ(info.Author(), "");
    EXPECT_EQ(info.Description(), "");
    // tm_year counts from 1900, so 126 gives "2026".
    EXPECT_EQ(info.Copyright(), std::to_string(local.tm_year + 1900));
    EXPECT_EQ(info.Copyright().size(), 4u);
    EXPECT_EQ(info.AppID_1(), 0);
}

}  // namespace
}  // namespace tabulon
