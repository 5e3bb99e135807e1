// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writing and reading rhythm documents: every field survives a round trip, the byte layout
// is the documented one, and sample blocks move between versions of a document unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DocumentBytes.h"
#include "DocumentError.h"
#include "DocumentReader.h"
#include "SampleDocuments.h"
#include "SampleImage.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Pads with spaces on the right: "Groove" at width 100 gets 94 of them. The text must not be
// longer than width, because the unsigned subtraction would wrap round to a huge count.
std::string padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// The first call, with no buffer, is used only for the number of values; the second fills a vector
// of that size.
std::vector<int32_t> masterLoop() {
    std::vector<int32_t> values(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(values.data(), int32_t(values.size()));
    return values;
}

// Runs a wave image through the engine's own preparation, so that a layer's sample data is
// compared with what the engine makes of the wave and not with the raw file bytes.
std::vector<int16_t> prepared(const std::vector<uint8_t>& wave) {
    PreparedSample sample;
    EXPECT_EQ(prepareSample(wave.data(), int64_t(wave.size()), sample), 0);
    return sample.data;
}

// Google Test builds a new fixture for each test, so the folder, resources and recorded progress
// are not shared, and SetUp puts the engine back to its starting state before each body runs.
class DocumentCodec : public ::testing::Test {
protected:
    void SetUp() override { setUpEngineAsAtStartUp(); }

    // Writes a wave image into the test's folder and returns its path. The same frames and seed
    // passed to makeWave give the same bytes again, which is how later checks get their expected
    // data.
    std::string wave(const std::string& name, int frames, int seed) {
        writeBytes(folder / name, makeWave(frames, seed));
        return folder / name;
    }

    TempFolder folder;
    TestWaveResources resources;
    RecordingProgress progress;
};

TEST_F(DocumentCodec, RoundTripKeepsEveryFieldAndTheNoteOrder) {
    const std::string kick = wave("kick.wav", 1500, 2);
    {
        // The block destroys this rhythm before the document is opened, so the checks below see
        // what came from the file.
        TestRhythm rhythm(2, 3, 4, 110, &resources);
        rhythm.Song.setMetroVolume(0.3f);
        rhythm.Info.setTitle("Groove");
        rhythm.Info.setAuthor("Ann");
        rhythm.Info.setCopyright("2026 Ann");
        rhythm.Info.setDescription("Caf\xc3\xa9 loop");
        // The order is beat clicks, normal notes, single notes, reverb on and reverb type; the
        // values are mixed so that most swaps of neighbouring fields would fail the checks.
        rhythm.Options = {true, true, false, true, 2};
        clsTrack& snare = rhythm.addBuiltin("SNARE1", {70, -20, false, "Snare drum"});
        snare.setVolume(0.7f);
        snare.setPan(-0.4f);
        snare.setLength(90);
        snare.setDistortion(1);
        snare.setChorus(2);
        snare.setNoiseReduction(3);
        // After bar, beat, tick, volume, pan and pitch come four flags: all bars, mutant, all
        // beats, all ticks. The mutant flag sits between the others, so it is easily misread. The
        // last argument is the place in the list, where 0 appends.
        snare.AddNoteByPos(1, 2, 3, 0.8f, -0.5f, 1.0f, true, false, false, false, 0);
        snare.AddNoteByPos(2, 1, 4, 0.3f, 0.9f, 1.5f, false, true, true, true, 0);  // mutant: not stored
        snare.AddNoteByPos(2, 3, 1, 0.2f, 0.1f, 0.5f, false, false, true, true, 0);
        clsTrack& imported = rhythm.addImported(kick, {25, 100, true, "kick.wav"});
        imported.setVolume(0.25f);
        imported.setPan(1.0f);
        // This note is appended first but ends up last: the next call inserts at place 1, in front
        // of it, and the one after at place 2, between the two. The checks on kickNotes expect
        // that order, which differs from the order of adding.
        imported.AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
        imported.AddNoteByPos(2, 3, 2, 0.5f, -1.0f, 1.0f, true, false, false, true, 1);  // becomes note 1
        imported.AddNoteByPos(1, 3, 4, 0.4f, 0.5f, 2.0f, false, false, true, false, 2);  // becomes note 2
        rhythm.save(folder / "groove.tbn");
    }

    clsSongStructure song;
    // Starts from another shape, with the clicks on, so that each value checked below must have
    // been replaced by the open.
    song.SetStructure(1, 4, 4, 120);
    song.setMetronomeOn(true);
    OpenedDocument doc = OpenDocument(folder / "groove.tbn", OpenContext{song, progress, nullptr, &resources});

    EXPECT_EQ(doc.Info.AppID_1(), 4556342);
    EXPECT_EQ(doc.Info.AppID_2(), 443902);
    EXPECT_EQ(doc.Info.Title(), padded("Groove", 100));
    EXPECT_EQ(doc.Info.Author(), padded("Ann", 100));
    EXPECT_EQ(doc.Info.Copyright(), padded("2026 Ann", 100));
    // The field is 200 characters wide, not 200 bytes: the text has 9 characters, and 191 spaces
    // fill it up. The accented letter takes two bytes in this string, which is therefore 201 bytes
    // long.
    EXPECT_EQ(doc.Info.Description(), "Caf\xc3\xa9 loop" + std::string(191, ' '));
    EXPECT_TRUE(doc.Options.BeatClicks);
    EXPECT_TRUE(doc.Options.NormalNotes);
    EXPECT_FALSE(doc.Options.SingleNotes);
    EXPECT_TRUE(doc.Options.ReverbOn);
    EXPECT_EQ(doc.Options.ReverbTypeIndex, 2);

    EXPECT_EQ(song.Bars(), 2);
    EXPECT_EQ(song.BeatsPerBar(), 3);
    EXPECT_EQ(song.TicksPerBeat(), 4);
    EXPECT_EQ(song.Tempo(), 110);
    // A beat at tempo 110 lasts 44100 * 60 / 110 = 24054.5 frames, rounded to 24055. Two bars of
    // three beats make six of them, so the rounding is done per beat and not on the whole loop.
    EXPECT_EQ(song.LoopLength(), 24055 * 6);
    EXPECT_FLOAT_EQ(song.MetroVolume(), 0.3f);
    EXPECT_FALSE(song.MetronomeOn()) << "a rhythm always opens with the clicks off";

    ASSERT_EQ(doc.Layers.size(), 2u);
    const clsTrack& snare = *doc.Layers[0].Track;
    EXPECT_FLOAT_EQ(snare.Volume(), 0.7f);
    EXPECT_FLOAT_EQ(snare.Pan(), -0.4f);
    EXPECT_EQ(snare.Length(), 90);
    EXPECT_EQ(snare.Distortion(), 1);
    EXPECT_EQ(snare.Chorus(), 2);
    EXPECT_EQ(snare.NoiseReduction(), 3);
    // Source type -1 marks a built-in instrument, whose path field holds its name; the imported
    // layer below has type 0.
    EXPECT_EQ(snare.SourceType(), -1);
    EXPECT_EQ(snare.SourcePath(), padded("SNARE1", 128));
    // The document holds no sample for a built-in layer, so this data comes from the test
    // resources, which supply this wave for SNARE1.
    EXPECT_EQ(snare.SampleData(), prepared(makeWave(3000, 11)));
    EXPECT_TRUE(snare.IsAdded());
    EXPECT_EQ(doc.Layers[0].Strip.VolumeSlider, 70);
    EXPECT_EQ(doc.Layers[0].Strip.BalanceSlider, -20);
    EXPECT_FALSE(doc.Layers[0].Strip.Muted);
    EXPECT_EQ(doc.Layers[0].Strip.TrackName, padded("Snare drum", 100));

    struct NoteFields {
        int bar, beat, tick;
        bool allBars, allBeats, allTicks;
        float volume, pan, pitch;
    };
    // Copies the notes into plain values in list order, so that both the order and the content can
    // be compared.
    auto fields = [](const clsTrack& track) {
        std::vector<NoteFields> out;
        for (const auto& n : track.ExistingNotes())
            out.push_back({n->RootBar(), n->Beat(), n->Tick(), n->AllBars(), n->AllBeats(), n->AllTicks(),
                           n->Volume(), n->Pan(), n->PitchRatio()});
        return out;
    };
    // Compares the floats exactly, without a tolerance: volume, pan and pitch must come back bit
    // for bit, not merely close.
    auto same = [](const NoteFields& a, const NoteFields& b) {
        return a.bar == b.bar && a.beat == b.beat && a.tick == b.tick && a.allBars == b.allBars &&
               a.allBeats == b.allBeats && a.allTicks == b.allTicks && a.volume == b.volume && a.pan == b.pan &&
               a.pitch == b.pitch;
    };
    std::vector<NoteFields> snareNotes = fields(snare);
    ASSERT_EQ(snareNotes.size(), 2u) << "the mutant is not stored";
    EXPECT_TRUE(same(snareNotes[0], {1, 2, 3, true, false, false, 0.8f, -0.5f, 1.0f}));
    EXPECT_TRUE(same(snareNotes[1], {2, 3, 1, false, true, true, 0.2f, 0.1f, 0.5f}));

    const clsTrack& kickLayer = *doc.Layers[1].Track;
    EXPECT_EQ(kickLayer.SourceType(), 0);
    EXPECT_EQ(kickLayer.SourcePath(), padded("kick.wav", 128)) << "the folder is not stored";
    // Bank numbers count stored samples from 1, not layers: this is the second layer but the first
    // one with a block.
    EXPECT_EQ(kickLayer.BankIndex(), 1);
    EXPECT_EQ(kickLayer.SampleData(), prepared(makeWave(1500, 2)));
    EXPECT_FALSE(kickLayer.IsAdded()) << "a muted layer is read back mixed out";
    EXPECT_TRUE(doc.Layers[1].Strip.Muted);
    EXPECT_EQ(doc.Layers[1].Strip.BalanceSlider, 100);
    std::vector<NoteFields> kickNotes = fields(kickLayer);
    ASSERT_EQ(kickNotes.size(), 3u);
    EXPECT_TRUE(same(kickNotes[0], {2, 3, 2, true, false, true, 0.5f, -1.0f, 1.0f}));
    EXPECT_TRUE(same(kickNotes[1], {1, 3, 4, false, true, false, 0.4f, 0.5f, 2.0f}));
    EXPECT_TRUE(same(kickNotes[2], {1, 1, 1, false, false, false, 1.0f, 0.0f, 1.0f}));

    ASSERT_EQ(progress.runs.size(), 1u) << "mixing the layers in advances the open's own bar";
    EXPECT_EQ(progress.runs[0].caption, "Loading tracks...");
    EXPECT_EQ(progress.runs[0].count, 2);
}

TEST_F(DocumentCodec, TextsAreCutOrPaddedToTheirFieldWidths) {
    // Pairs a setter with its getter through member pointers, so one loop can check the four text
    // fields against their widths.
    struct Case {
        void (LoopInfo::*set)(std::string);
        const std::string& (LoopInfo::*get)() const;
        size_t width;
    };
    const Case cases[] = {
        {&LoopInfo::setTitle, &LoopInfo::Title, 100},
        {&LoopInfo::setAuthor, &LoopInfo::Author, 100},
        {&LoopInfo::setCopyright, &LoopInfo::Copyright, 100},
        {&LoopInfo::setDescription, &LoopInfo::Description, 200},
    };
    for (const Case& c : cases) {
        // Covers the empty text, a short one, one that fills the field exactly and one that is 55
        // characters too long.
        for (size_t length : {size_t(0), size_t(7), c.width, c.width + 55}) {
            std::string text;
            // The running alphabet makes a shifted or wrongly cut text differ from the expected
            // one, which a repeated single letter would not.
            for (size_t i = 0; i < length; ++i) text += char('a' + i % 26);
            TestRhythm rhythm(1, 4, 4, 120, &resources);
            (rhythm.Info.*c.set)(text);
            rhythm.save(folder / "texts.tbn");
            rhythm.open(folder / "texts.tbn");
            // Cut first, then padded, because padded needs a text no longer than the width.
            std::string expected = text.substr(0, c.width);
            EXPECT_EQ((rhythm.Info.*c.get)(), padded(expected, c.width)) << "width " << c.width << ", length " << length;
        }
    }
}

TEST_F(DocumentCodec, EmptyRhythmIsTheSmallestDocument) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.Options = {true, false, true, false, 1};
    std::vector<LayerToSave> layers;
    // Saves with an empty layer list through SaveLoop itself, so that the recorded progress is
    // this test's own.
    SaveLoop(folder / "empty.tbn", rhythm.content(layers), progress);

    std::vector<uint8_t> bytes = readBytes(folder / "empty.tbn");
    ASSERT_EQ(bytes.size(), 546u);
    // Positions in the document count from 1: the bank index lies at byte offset 542, so the
    // header stores 543. Its four-byte count is the last thing in the file, which gives 546 bytes.
    EXPECT_EQ(get32(bytes, 0), 543) << "BankIndexPos";
    // The two identifier words, 4556342 (0x458636) and 443902 (0x06C5FE), stored low byte first.
    EXPECT_THAT(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 12),
                ElementsAre(0x36, 0x86, 0x45, 0x00, 0xFE, 0xC5, 0x06, 0x00));
    // Options are 16-bit words with -1 for true and 0 for false. They start at 512, after 12 bytes
    // of numbers and 500 of text (three fields of 100 and one of 200).
    EXPECT_EQ(get16(bytes, 512), -1);
    EXPECT_EQ(get16(bytes, 514), 0);
    EXPECT_EQ(get16(bytes, 516), -1);
    EXPECT_EQ(get16(bytes, 518), 0);
    EXPECT_EQ(get16(bytes, 520), 1);
    EXPECT_EQ(get16(bytes, 522), 1);
    EXPECT_EQ(get16(bytes, 524), 4);
    EXPECT_EQ(get16(bytes, 526), 4);
    // Loop length in frames: four beats of 22050 at tempo 120.
    EXPECT_EQ(get32(bytes, 528), 88200);
    EXPECT_EQ(get16(bytes, 532), 120);
    EXPECT_EQ(get32(bytes, 538), 0) << "layer count";
    EXPECT_EQ(get32(bytes, 542), 0) << "bank count";
    EXPECT_EQ(progress.runs.back().caption, "Saving rhythm...");
    EXPECT_EQ(progress.runs.back().count, 1) << "the empty strip for a new layer counts";
    EXPECT_EQ(progress.advances, 1);
}

TEST_F(DocumentCodec, ImportedLayersGiveContiguousBlocksInLayerOrder) {
    const std::string a = wave("a.wav", 900, 3);
    const std::string b = wave("b.wav", 1300, 4);
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    // Only this layer has a note, so the layer records differ in length and their offsets cannot
    // be guessed from a fixed size.
    rhythm.addImported(a).AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
    rhythm.addBuiltin("SNARE1");
    rhythm.addImported(b);
    rhythm.save(folder / "two.tbn");

    std::vector<uint8_t> bytes = readBytes(folder / "two.tbn");
    std::vector<size_t> layers = layerOffsets(bytes);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(get32(bytes, layers[0] + kLayerBankNumber), 1);
    EXPECT_EQ(get32(bytes, layers[1] + kLayerBankNumber), 0) << "a built-in layer stores no block";
    EXPECT_EQ(get32(bytes, layers[2] + kLayerBankNumber), 2);

    const size_t index = bankIndexOffset(bytes);
    // The last layer has no notes, so its record is just the fixed part and the strip.
    EXPECT_EQ(index, layers[2] + kLayerNotes + kStripSize) << "the index follows the last layer";
    EXPECT_EQ(get32(bytes, index), 2);
    const int32_t first = get32(bytes, index + 4);
    const int32_t firstLength = get32(bytes, index + 8);
    // After the 4-byte count come two 8-byte entries of position and length, 16 bytes in all; the
    // 1 is there because positions count from 1.
    EXPECT_EQ(first, int32_t(index + 4 + 16 + 1)) << "the first block follows the index";
    EXPECT_EQ(get32(bytes, index + 12), first + firstLength) << "blocks follow each other";
    // A block is the whole wave file, header included, not just its sample data.
    EXPECT_EQ(bankBlock(bytes, 1), readBytes(a));
    EXPECT_EQ(bankBlock(bytes, 2), readBytes(b));
    // The second block's end is the end of the file, so nothing may follow the sample bank.
    EXPECT_EQ(bytes.size(), size_t(get32(bytes, index + 12) - 1 + get32(bytes, index + 16)));
}

TEST_F(DocumentCodec, ResavingAnOpenedDocumentReproducesItByteForByte) {
    const std::string a = wave("a.wav", 900, 3);
    const std::string b = wave("b.wav", 1300, 4);
    {
        TestRhythm rhythm(4, 5, 3, 95, &resources);
        rhythm.Options = {false, true, true, true, 1};
        rhythm.addImported(a).AddNoteByPos(3, 5, 2, 0.6f, 0.2f, 1.0f, true, false, false, false, 0);
        rhythm.addBuiltin("KICK3", {10, -100, true, "Kick"});
        rhythm.addImported(b).AddNoteByPos(1, 1, 3, 0.9f, -0.7f, 1.25f, false, false, true, true, 0);
        rhythm.save(folder / "first.tbn");
    }
    // Fields the program never sets itself must come back as they were read.
    std::vector<uint8_t> original = readBytes(folder / "first.tbn");
    // Offset of the first note of the first layer. The patches below are relative to it and leave
    // the document's length unchanged, so the positions stored in the file still hold.
    const size_t note = layerOffsets(original)[0] + kLayerNotes;
    putFloat(original, note + 3, 0.125f);  // NormPos
    put32(original, note + 7, 1234567);    // NoteReserved1
    put32(original, note + 11, -7);        // NoteReserved2
    put32(original, note + 21, 99);        // StartPos
    writeBytes(folder / "first.tbn", original);
    // Saving must take the samples from what was opened: with the wave files gone, a save that
    // went back to the source paths would have nothing to read.
    std::remove(a.c_str());
    std::remove(b.c_str());  // the samples now live only in the document

    TestRhythm reopened(1, 4, 4, 120, &resources);
    reopened.open(folder / "first.tbn");
    reopened.save(folder / "second.tbn");
    std::vector<uint8_t> copy = readBytes(folder / "second.tbn");
    // Whole-file equality also covers the patched fields, the layer order and the bank layout.
    EXPECT_EQ(copy, original);
    EXPECT_EQ(bankBlock(copy, 2), makeWave(1300, 4));
}

TEST_F(DocumentCodec, OpeningMixesExactlyTheUnmutedLayers) {
    const std::string a = wave("a.wav", 2000, 5);
    std::vector<int32_t> expected;
    {
        TestRhythm rhythm(2, 4, 4, 130, &resources);
        rhythm.Song.setMetroVolume(0.5f);
        rhythm.Options.BeatClicks = true;
        clsTrack& heard = rhythm.addImported(a);
        heard.setPan(0.5f);
        heard.AddNoteByPos(1, 2, 1, 0.8f, -0.3f, 1.0f, true, false, true, false, 0);
        clsTrack& muted = rhythm.addBuiltin("SNARE1", {50, 0, true, "Snare"});
        muted.AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, true, false, true, true, 0);
        // Matches the muted strip, so that the loop captured next holds only the layer that is to
        // be heard.
        muted.setIsAdded(false);
        // Taken before the clicks go on, because the document opens with them off. Moving this
        // below the next line would compare a loop with clicks against one without.
        expected = masterLoop();
        rhythm.Song.setMetronomeOn(true);
        rhythm.save(folder / "mix.tbn");
    }
    TestRhythm reopened(1, 4, 4, 120, &resources);
    reopened.open(folder / "mix.tbn");
    EXPECT_FALSE(reopened.Song.MetronomeOn());
    EXPECT_TRUE(reopened.Tracks[0]->IsAdded());
    EXPECT_FALSE(reopened.Tracks[1]->IsAdded());
    // Compares every value of the loop, so a layer mixed in twice, left out or mixed with other
    // settings fails here.
    EXPECT_EQ(masterLoop(), expected);
}

TEST_F(DocumentCodec, RejectedSampleIsReportedAndReadingGoesOn) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(wave("a.wav", 500, 3));  // no notes: the document still opens
    rhythm.addBuiltin("SNARE1").AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
    rhythm.save(folder / "bad-sample.tbn");
    std::vector<uint8_t> bytes = readBytes(folder / "bad-sample.tbn");
    // Skips the 4-byte count to reach the first entry's position, then subtracts 1 to turn it into
    // a byte offset.
    const size_t block = size_t(get32(bytes, bankIndexOffset(bytes) + 4)) - 1;
    bytes.at(block) = 'X';  // "RIFF" becomes "XIFF"
    writeBytes(folder / "bad-sample.tbn", bytes);

    RecordingMessages messages;
    TestRhythm reopened(1, 4, 4, 120, &resources);
    reopened.open(folder / "bad-sample.tbn", &messages);
    EXPECT_THAT(messages.texts, ElementsAre("Layer 1: the sound \"a.wav\" cannot be played: it is not a WAV file (no RIFF header)."));
    ASSERT_EQ(reopened.Tracks.size(), 2u);
    // The layer itself is kept, without a sample, so the numbering and the layer after it are
    // unaffected.
    EXPECT_FALSE(reopened.Tracks[0]->SampleLoaded());
    EXPECT_EQ(reopened.Tracks[1]->NoteCount(), 1);
}

TEST_F(DocumentCodec, RejectedSampleWithNotesFailsTheOpen) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    // The note is what makes the difference from the test above: an unmuted layer with notes has
    // to be mixed in, and that needs a sample.
    rhythm.addImported(wave("a.wav", 500, 3)).AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
    rhythm.save(folder / "bad-sample.tbn");
    std::vector<uint8_t> bytes = readBytes(folder / "bad-sample.tbn");
    // The form tag "WAVE" starts 8 bytes into the block, after "RIFF" and the size, so the RIFF
    // check still passes and the next one fails.
    bytes.at(size_t(get32(bytes, bankIndexOffset(bytes) + 4)) - 1 + 8) = 'X';  // "WAVE" broken
    writeBytes(folder / "bad-sample.tbn", bytes);

    RecordingMessages messages;
    TestRhythm reopened(1, 4, 4, 120, &resources);
    EXPECT_THROW(reopened.open(folder / "bad-sample.tbn", &messages), DocumentError);
    // The message about the sample reaches the recorder before the open fails, so the user learns
    // the cause as well.
    EXPECT_THAT(messages.texts, ElementsAre("Layer 1: the sound \"a.wav\" cannot be played: it is a RIFF file but not a WAV sound."));
}

}  // namespace
}  // namespace tabulon::testing
