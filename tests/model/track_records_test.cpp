// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cstring>

#include <gtest/gtest.h>

#include "ModelErrors.h"
#include "ModelTestSupport.h"
#include "RhythmFile.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

using Layer = test::LayerFixture;

// Little-endian document bytes built by hand.
struct Bytes {
    // Grows with each call. The calls append and return the object itself, so a record can be
    // written as one chain in file order.
    std::vector<uint8_t> v;
    // Low byte first: 300 gives 2C 01, and -1 gives FF FF. Going through the unsigned type keeps
    // the bit pattern of negative values.
    Bytes& i16(int16_t x) {
        for (int i = 0; i < 2; ++i) v.push_back(uint8_t(uint16_t(x) >> (8 * i)));
        return *this;
    }
    Bytes& i32(int32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(uint8_t(uint32_t(x) >> (8 * i)));
        return *this;
    }
    // Stores the bit pattern of the float rather than its rounded value, so tests can compare
    // saved floats byte for byte.
    Bytes& f32(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        return i32(int32_t(bits));
    }
    // Fills with spaces up to the width, and cuts a longer text to it.
    Bytes& text(std::string s, size_t width) {
        s.resize(width, ' ');
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& b) {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    // One note takes 37 bytes: three for the place, then 34 for the fields behind it. The 16-bit
    // flags use -1 for set and 0 for clear.
    Bytes& note(uint8_t bar, uint8_t beat, uint8_t tick, float volume) {
        v.insert(v.end(), {bar, beat, tick});
        return f32(0).i32(0).i32(0).i16(0).i16(-1).i16(0).i32(0).f32(volume).f32(0.25f).f32(1.0f);
    }
    // Writes 150 bytes: two floats, four effect fields, the source type, 128 bytes of name and the
    // bank number. The note count is not included and must follow before the notes.
    Bytes& head(int16_t sourceType, const std::string& source, int32_t bank) {
        return f32(0.6f).f32(-0.2f).i16(100).i16(1).i16(2).i16(3).i16(sourceType).text(source, 128).i32(bank);
    }
    int32_t size() const { return int32_t(v.size()); }
};

// Saves through a real file and returns its bytes. The bank list is the caller's, so entries added
// by the save can be checked afterwards.
std::vector<uint8_t> saved(clsTrack& track, std::vector<std::string>& bank) {
    test::TempPath path("layer-save");
    RhythmFile out(path.str(), RhythmFile::Mode::Write);
    track.SaveObject(out, bank);
    // Closed before reading back, so that what was written has reached the file.
    out.close();
    return test::readFile(path.str());
}

// A built-in sound is saved by its key with bank number 0. It adds nothing to the bank, so the
// entry already there stays the only one.
TEST_F(Layer, BuiltinLayerSavesItsKeyAndNoBank) {
    track.setIsAdded(false);
    // The third of the five notes is a mutant and is left out of the record, so the stored count
    // is 4.
    for (uint8_t i = 1; i <= 5; ++i)
        track.AddNoteByPos(1, i, 1, 0.1f * i, 0.25f, 1.0f, false, i == 3, true, false, 0);
    std::vector<std::string> bank{"earlier source"};
    Bytes expected;
    expected.f32(0.5f).f32(0.0f).i16(100).i16(0).i16(0).i16(0).i16(-1).text("KICK3", 128).i32(0).i16(4);
    for (uint8_t i : {1, 2, 4, 5}) {
        expected.v.insert(expected.v.end(), {1, i, 1});
        // The volume uses the same expression as the added note, so both have the same bits. All
        // beats is on, which is the first of the three flags.
        expected.f32(0).i32(0).i32(0).i16(-1).i16(0).i16(0).i32(0).f32(0.1f * i).f32(0.25f).f32(1.0f);
    }
    EXPECT_EQ(saved(track, bank), expected.v);
    EXPECT_EQ(bank.size(), 1u);
    EXPECT_EQ(track.SavedBankNumber(), 0);
    // Head and count take 152 bytes and the four notes 4 * 37 = 148, so the record has 300.
    EXPECT_EQ(expected.size(), clsTrack::kRecordHeadSize + 4 * clsNoteInfo::kRecordSize);
}

// Saving appends the layer's source to the bank and writes the new entry's number into the record.
// With two entries already there, that number is 3.
TEST_F(Layer, ImportedLayersAddTheirSourceToTheBank) {
    test::TempPath wav("folder-sample.wav");
    test::writeFile(wav.str(), test::wavImage16({1, 2}, 1));
    ASSERT_TRUE(track.LoadTrackWave(wav.str(), false));
    // Where the sound came from does not matter: the layer holds its bytes.
    for (const int32_t bankIndex : {0, -2, 3, 1234}) {
        track.setBankIndex(bankIndex);
        std::vector<std::string> bank{"a", "b"};
        std::vector<uint8_t> bytes = saved(track, bank);
        ASSERT_EQ(bank.size(), 3u);
        // The bank list receives the full path, while the record below holds the bare file name.
        EXPECT_EQ(bank[2], wav.str());
        ASSERT_TRUE(track.ImportedImage());
        EXPECT_EQ(*track.ImportedImage(), test::wavImage16({1, 2}, 1));
        EXPECT_EQ(track.SavedBankNumber(), 3);
        std::string name = wav.str().substr(wav.str().rfind('/') + 1);
        // The name follows two floats and five 16-bit fields, 4 + 4 + 5 * 2 = 18 bytes, and is 128
        // long, so it ends before offset 146.
        EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 146), name + std::string(128 - name.size(), ' '))
            << "the folder is not stored";
        // Lowest byte of the four-byte bank number, which directly follows the name.
        EXPECT_EQ(bytes[146], 3);  // bank number
    }
}

// Writes a layer and reads it into a fresh one. The pan, length and chorus set here must come
// back, and so must the shaped sound, although the record holds only the key and the effect
// fields.
TEST_F(Layer, SavedLayerReadsBack) {
    track.setPan(0.3f);
    track.setLength(90);
    track.setChorus(7);
    track.AddNoteByPos(2, 4, 3, 0.9f, -1.0f, 0.5f, true, false, false, true, 0);
    track.AddNoteByPos(1, 1, 1, 0.2f, 1.0f, 2.0f, false, false, true, false, 0);
    std::vector<std::string> bank;
    test::TempPath path("layer-roundtrip");
    {
        RhythmFile out(path.str(), RhythmFile::Mode::Write);
        track.SaveObject(out, bank);
        out.close();
    }
    clsTrack copy;
    // The record names a built-in sound by key, so the reading layer needs the resources to fetch
    // it again.
    copy.setWaveResources(&resources);
    RhythmFile in(path.str(), RhythmFile::Mode::Read);
    copy.OpenObject(in);
    // The reader must use up exactly what the writer produced. In a larger document, a byte too
    // many or too few would shift the records that follow.
    EXPECT_EQ(in.remaining(), 0);
    // A layer that was just read is not in the mix and none of its notes is applied; mixing it is
    // a separate step.
    EXPECT_FALSE(copy.IsAdded());
    EXPECT_EQ(copy.Pan(), 0.3f);
    EXPECT_EQ(copy.Length(), 90);
    EXPECT_EQ(copy.Chorus(), 7);
    EXPECT_EQ(copy.SourceType(), -1);
    EXPECT_EQ(copy.SampleData(), track.SampleData());
    EXPECT_EQ(copy.ShapedData(), track.ShapedData()) << "the shaped sound comes back";
    ASSERT_EQ(copy.NoteCount(), 2);
    for (int i = 1; i <= 2; ++i) {
        const clsNoteInfo &a = track.Note(i), &b = copy.Note(i);
        EXPECT_EQ(b.RootBar(), a.RootBar());
        EXPECT_EQ(b.Tick(), a.Tick());
        EXPECT_EQ(b.Volume(), a.Volume());
        EXPECT_EQ(b.Pan(), a.Pan());
        EXPECT_EQ(b.PitchRatio(), a.PitchRatio());
        EXPECT_EQ(b.AllBars(), a.AllBars());
        EXPECT_EQ(b.AllBeats(), a.AllBeats());
        EXPECT_EQ(b.AllTicks(), a.AllTicks());
        EXPECT_FALSE(b.IsApplied());
    }
}

// The first field is held to 5..100 and the other three to 0..100, each on its own. Stored 0, -1,
// 101, 32767 is read as 5, 0, 100, 100. A value out of range is corrected, not refused.
TEST_F(Layer, EffectFieldsAreClampedOnReading) {
    struct Case {
        int16_t stored[4];
        SoundShape read;
    } cases[] = {{{100, 0, 0, 0}, {100, 0, 0, 0}},     {{0, -1, 101, 32767}, {5, 0, 100, 100}},
                 {{300, 50, -300, 7}, {100, 50, 0, 7}}, {{-32768, 100, 1, 0}, {5, 100, 1, 0}}};
    for (const Case& c : cases) {
        Bytes record;
        record.f32(0.5f).f32(0.0f).i16(c.stored[0]).i16(c.stored[1]).i16(c.stored[2]).i16(c.stored[3]);
        // A built-in sound with no notes completes the record, so that reading does not fail for
        // another reason.
        record.i16(-1).text("KICK3", 128).i32(0).i16(0);
        test::TempPath path("clamped-record");
        test::writeFile(path.str(), record.v);
        RhythmFile in(path.str(), RhythmFile::Mode::Read);
        clsTrack layer;
        layer.setWaveResources(&resources);
        layer.OpenObject(in);
        EXPECT_EQ(layer.Shape(), c.read) << c.stored[0] << " " << c.stored[1];
    }
}

// A document holding one imported layer with bank entry `entry`, a two-entry bank and
// the layer's notes; the layer record starts at position 5.
struct ImportedDocument {
    // The two sounds differ in values and in length, so it is visible which block a layer took.
    std::vector<uint8_t> first = test::wavImage16({11, 12}, 1);
    std::vector<uint8_t> second = test::wavImage16({21, 22, 23}, 1);
    Bytes bytes;
    // Position just behind the layer record, counted from 1. Reading must leave the file there.
    int32_t recordEnd = 0;

    explicit ImportedDocument(int32_t entry, int16_t notes = 2) {
        // The first four bytes are to hold the position of the bank index, which is not known yet.
        // Zero keeps their place until the end of the constructor.
        bytes.i32(0).head(0, "sample.wav", entry).i16(notes);
        for (int i = 0; i < notes; ++i) bytes.note(1, uint8_t(i + 1), 1, 0.5f);
        recordEnd = bytes.size() + 1;
        // Unrelated bytes between the record and the index, so a reader that simply carries on
        // does not find the index by chance.
        bytes.text("strip record follows", 20);
        // With two notes the record ends after 4 + 150 + 2 + 2 * 37 = 230 bytes. The 20 bytes of
        // text follow, and the index starts at position 251.
        const int32_t index = bytes.size() + 1;
        // The index has a four-byte count and two entries of eight bytes, position and length. In
        // the same example the first block starts at 251 + 4 + 16 = 271.
        const int32_t block1 = index + 4 + 16, block2 = block1 + int32_t(first.size());
        bytes.i32(2).i32(block1).i32(int32_t(first.size())).i32(block2).i32(int32_t(second.size()));
        bytes.raw(first).raw(second);
        // Puts the index position into the four bytes kept free at the start, low byte first.
        for (int i = 0; i < 4; ++i) bytes.v[size_t(i)] = uint8_t(uint32_t(index) >> (8 * i));
    }
};

// Loading jumps to the index and the block, yet must come back to the end of the record. Entries
// count from 1, so entry 2 is the second block.
TEST(LayerRecord, ImportedLayerLoadsItsBankBlock) {
    ImportedDocument doc(2);
    test::TempPath path("imported.tbn");
    test::writeFile(path.str(), doc.bytes.v);
    RhythmFile in(path.str(), RhythmFile::Mode::Read);
    // Skips the four bytes of the index position, to where the layer record begins.
    in.seek(5);
    clsTrack layer;
    layer.OpenObject(in);
    EXPECT_EQ(in.position(), doc.recordEnd);
    EXPECT_EQ(layer.SampleData(), (std::vector<int16_t>{21, 22, 23}));
    ASSERT_TRUE(layer.ImportedImage()) << "the layer owns its block's bytes";
    EXPECT_EQ(*layer.ImportedImage(), doc.second);
    EXPECT_EQ(layer.BankIndex(), 2);
    EXPECT_EQ(layer.SourceType(), 0);
    EXPECT_EQ(layer.SourcePath().substr(0, 11), "sample.wav ");
    EXPECT_EQ(layer.Volume(), 0.6f);
    EXPECT_EQ(layer.NoiseReduction(), 3);
    EXPECT_EQ(layer.NoteCount(), 2);
    EXPECT_EQ(layer.Note(2).Beat(), 2);

    std::vector<std::string> bank;
    test::TempPath again("imported-again.tbn");
    RhythmFile out(again.str(), RhythmFile::Mode::Write);
    layer.SaveObject(out, bank);
    // The name comes from the record without its padding. No file called sample.wav is needed,
    // since the layer holds the bytes itself.
    EXPECT_EQ(bank, std::vector<std::string>{"sample.wav"}) << "saved from the bytes it holds, named as it was";
}

// A damaged sound costs the layer its sound, not the document its contents: the refusal is shown
// as one message, and the notes are still read.
TEST(LayerRecord, RejectedBankBlockIsReportedAndReadingGoesOn) {
    ImportedDocument doc(1);
    // Taking both block lengths off the size gives the offset of the first block, whose first
    // letter is changed.
    doc.bytes.v[size_t(doc.bytes.size()) - doc.second.size() - doc.first.size()] = 'X';  // "XIFF"
    test::TempPath path("imported-bad.tbn");
    test::writeFile(path.str(), doc.bytes.v);
    RhythmFile in(path.str(), RhythmFile::Mode::Read);
    in.seek(5);
    test::RecordingMessages messages;
    clsSongStructure song;
    song.SetStructure(1, 4, 4, 120);
    clsTrack layer;
    layer.setMessagePrompt(&messages);
    layer.setSongStructure(&song);
    layer.OpenObject(in);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("cannot be played: it is not a WAV file (no RIFF header)."), std::string::npos)
        << messages.shown[0].text;
    EXPECT_FALSE(layer.SampleLoaded());
    EXPECT_EQ(layer.NoteCount(), 2);
    // Notes without a sound cannot be pasted, so the layer stays out of the mix.
    EXPECT_THROW(layer.setIsAdded(true), MixError) << "its notes cannot be mixed";
    EXPECT_FALSE(layer.IsAdded());
    std::vector<uint8_t> block = doc.first;
    block[0] = 'X';
    ASSERT_TRUE(layer.ImportedImage()) << "the document's block is kept for the next save";
    // The kept bytes include the changed letter, so they are the block as it stood in the
    // document.
    EXPECT_EQ(*layer.ImportedImage(), block);
}

// Each case damages one thing in a document that otherwise loads. All of them must end in an
// exception derived from ModelError.
TEST(LayerRecord, HostileRecordsAreRefused) {
    auto document = [](auto edit) {
        ImportedDocument doc(2);
        edit(doc);
        return doc.bytes.v;
    };
    // Offsets count from 0 here, while the positions stored in the document count from 1.
    auto at = [](ImportedDocument& d, size_t offset, int32_t value) {
        for (int i = 0; i < 4; ++i) d.bytes.v[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
    };
    // The bank number lies 146 bytes into the record, behind the four bytes of the index position.
    const size_t bankAt = 4 + 146;
    auto noteCount = [](ImportedDocument& d, int16_t n) {
        // The note count follows the bank number. A count of 32000 would need 32000 * 37 = 1184000
        // bytes, far more than the document has.
        d.bytes.v[4 + 150] = uint8_t(uint16_t(n));
        d.bytes.v[4 + 151] = uint8_t(uint16_t(n) >> 8);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut inside the head", document([](ImportedDocument& d) { d.bytes.v.resize(100); })},
        {"negative note count", document([&](ImportedDocument& d) { noteCount(d, -3); })},
        {"more notes than bytes", document([&](ImportedDocument& d) { noteCount(d, 32000); })},
        {"bank entry 0", document([&](ImportedDocument& d) { at(d, bankAt, 0); })},
        {"bank entry beyond the index", document([&](ImportedDocument& d) { at(d, bankAt, 3); })},
        {"huge bank entry", document([&](ImportedDocument& d) { at(d, bankAt, 0x7FFFFFFF); })},
        {"index position outside", document([&](ImportedDocument& d) { at(d, 0, 1 << 30); })},
        {"negative index position", document([&](ImportedDocument& d) { at(d, 0, -8); })},
        {"index pointing into the layer", document([&](ImportedDocument& d) {
             at(d, 0, 5);  // the index now points at the layer's own bytes
         })},
        {"block longer than the file", document([&](ImportedDocument& d) {
             // Offset of the index, counted from 0. From there, entry 2 has its position at 12 and
             // its length at 16; it is the entry the layer refers to.
             size_t index = size_t(d.recordEnd - 1 + 20);
             at(d, index + 16, 1 << 30);
         })},
        {"block before the file", document([&](ImportedDocument& d) {
             // Positions start at 1, so a block at 0 would begin before the file.
             size_t index = size_t(d.recordEnd - 1 + 20);
             at(d, index + 12, 0);
         })},
        {"negative block length", document([&](ImportedDocument& d) {
             size_t index = size_t(d.recordEnd - 1 + 20);
             at(d, index + 16, -44);
         })},
    };
    for (const Case& c : cases) {
        test::TempPath path("hostile.tbn");
        test::writeFile(path.str(), c.bytes);
        RhythmFile in(path.str(), RhythmFile::Mode::Read);
        in.seek(5);
        clsTrack layer;
        EXPECT_THROW(layer.OpenObject(in), ModelError) << c.what;
    }
}

// The record itself is complete, so the missing key is the cause of the throw. Unlike a refused
// bank block, a missing built-in sound is not turned into a message.
TEST(LayerRecord, MissingBuiltinInstrumentIsAnError) {
    Bytes bytes;
    bytes.head(-1, "NOSUCHKEY", 0).i16(0);
    test::TempPath path("builtin-missing.tbn");
    test::writeFile(path.str(), bytes.v);
    RhythmFile in(path.str(), RhythmFile::Mode::Read);
    test::FakeResources none;
    clsTrack layer;
    layer.setWaveResources(&none);
    EXPECT_THROW(layer.OpenObject(in), ResourceMissingError);
}

}  // namespace
}  // namespace tabulon
