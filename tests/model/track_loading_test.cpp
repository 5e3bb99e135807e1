// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ModelErrors.h"
#include "ModelTestSupport.h"
#include "RhythmFile.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon {
namespace {

using Layer = test::LayerFixture;

// Exercises the ways a layer takes in a sound: by built-in key, from a file on disk, from a block
// inside a document and from an image in memory, plus the preview made from it. The fixture's
// layer already holds KICK3, 3000 mono values, so a failed load can be checked by that sound still
// being in place. Two kinds of failure are kept apart: an image that is refused gives false and
// one message, while a source that cannot be read throws. Stored source names are compared through
// a helper that fills them with spaces to 128 characters.
std::string padded(std::string text) {
    text.resize(128, ' ');
    return text;
}

// The key is passed with spaces around it. They do not hinder the lookup, and the stored source
// keeps them, since the padding is added after the text as given.
TEST_F(Layer, BuiltinInstrumentLoads) {
    track.setBankIndex(7);
    ASSERT_TRUE(track.LoadTrackWave("  SNARE1 ", true));
    EXPECT_TRUE(track.SampleLoaded());
    EXPECT_EQ(track.SourceType(), -1);
    EXPECT_EQ(track.SourcePath(), padded("  SNARE1 "));
    EXPECT_EQ(track.SampleChannels(), 2);
    EXPECT_EQ(track.SampleCount(), 2400);
    EXPECT_EQ(track.SampleData(), test::noiseValues(2400, 12));
    EXPECT_EQ(track.BankIndex(), 7) << "a built-in load leaves the bank entry alone";
    EXPECT_TRUE(messages.shown.empty());
}

// Loading from disk sets the source type to 0 and clears the bank entry, so the 3 set beforehand
// must not survive.
TEST_F(Layer, ImportedFileLoadsAndForgetsItsBankEntry) {
    test::TempPath wav("import.wav");
    // 8-bit, 22050 Hz: every value becomes two at 44100 Hz.
    test::writeFile(wav.str(), test::wavImage({128, 0, 255}, 1, 22050, 8));
    track.setBankIndex(3);
    ASSERT_TRUE(track.LoadTrackWave(wav.str(), false));
    EXPECT_EQ(track.SourceType(), 0);
    EXPECT_EQ(track.SourcePath(), padded(wav.str()));
    EXPECT_EQ(track.BankIndex(), 0);
    // 8-bit WAV values are unsigned with silence at 128, so each becomes (value - 128) * 256: 128
    // gives 0, 0 gives -32768 and 255 gives 32512.
    EXPECT_EQ(track.SampleData(), (std::vector<int16_t>{0, 0, -32768, -32768, 32512, 32512}));
}

TEST_F(Layer, LongPathsStayWhole) {
    // Without the leading slash the name has 154 characters, so the path is longer than the 128
    // that shorter sources are filled to. Cutting it there would lose the end of the file name.
    std::string longName = "/" + std::string(150, 'x') + ".wav";
    test::TempPath wav(longName.substr(1));
    test::writeFile(wav.str(), test::wavImage16({1, 2, 3}, 1));
    ASSERT_TRUE(track.LoadTrackWave(wav.str(), false));
    EXPECT_EQ(track.SourcePath(), wav.str());
}

// Each bad image goes through both routes, and afterwards sound, channels, source and source type
// must still be those of KICK3. A load therefore has to check the whole image before it replaces
// anything.
TEST_F(Layer, RejectedImagesLeaveTheLayerUnchanged) {
    // The image is taken by value, so the edit works on a copy and the good image stays usable for
    // the other cases.
    auto withByte = [](std::vector<uint8_t> image, size_t at, uint8_t value) {
        image[at] = value;
        return image;
    };
    const std::vector<uint8_t> good = test::wavImage16(test::noiseValues(100, 20), 1);
    std::vector<uint8_t> truncated = good;
    // The cut falls inside the sample values: the header is whole but announces more data than the
    // image holds.
    truncated.resize(100);
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int code;
    } cases[] = {
        {"not RIFF", withByte(good, 0, 'X'), MIXCORE_WAV_NOT_RIFF},
        {"three channels", test::wavImage({0, 0, 0, 0, 0, 0}, 3, 44100, 16), MIXCORE_WAV_BAD_CHANNELS},
        {"48000 Hz", test::wavImage({0, 0}, 1, 48000, 16), MIXCORE_WAV_BAD_RATE},
        {"data past the end", truncated, MIXCORE_WAV_TRUNCATED},
        {"header only half there", std::vector<uint8_t>(good.begin(), good.begin() + 30), MIXCORE_WAV_TRUNCATED},
    };
    const std::vector<int16_t> kick = track.SampleData();
    for (const Case& c : cases) {
        for (bool fromResource : {true, false}) {
            // Cleared on each pass, so that the count of one below covers this load alone.
            messages.shown.clear();
            test::TempPath wav("rejected.wav");
            if (fromResource)
                resources.images["BROKEN"] = c.image;
            else
                test::writeFile(wav.str(), c.image);
            EXPECT_FALSE(track.LoadTrackWave(fromResource ? "BROKEN" : wav.str(), fromResource)) << c.what;
            ASSERT_EQ(messages.shown.size(), 1u) << c.what;
            // The message names a resource by its key, but a file by its last path component
            // without the folder.
            const std::string name =
                fromResource ? "BROKEN" : std::filesystem::path(wav.str()).filename().string();
            EXPECT_EQ(messages.shown[0].text,
                      "The sound \"" + name + "\" cannot be played: " + SampleRefusalText(c.code) + ".")
                << c.what;
            EXPECT_EQ(messages.shown[0].title, "Tabulon");
            EXPECT_EQ(messages.shown[0].buttons, MessageButtons::OKWarning);
            EXPECT_EQ(track.SampleData(), kick) << c.what;
            EXPECT_EQ(track.SampleCount(), 3000) << c.what;
            EXPECT_EQ(track.SampleChannels(), 1) << c.what;
            EXPECT_EQ(track.SourcePath(), padded("KICK3")) << c.what;
            EXPECT_EQ(track.SourceType(), -1) << c.what;
        }
    }
}

// A source that cannot be read at all throws instead of returning false, and the layer keeps its
// source, bank entry and sound.
TEST_F(Layer, MissingSourcesThrow) {
    track.setBankIndex(4);
    EXPECT_THROW(track.LoadTrackWave("NOSUCHKEY", true), ResourceMissingError);
    EXPECT_THROW(track.LoadTrackWave("/nonexistent/folder/kick.wav", false), SampleFileError);
    // This path exists but is a folder, so a test for existence alone would not catch it.
    EXPECT_THROW(track.LoadTrackWave("/tmp", false), SampleFileError);
    EXPECT_EQ(track.SourcePath(), padded("KICK3"));
    EXPECT_EQ(track.BankIndex(), 4);
    EXPECT_EQ(track.SampleCount(), 3000);
}

// The message is optional: with no prompt set, a refused image still returns false and the null
// pointer must not be used.
TEST_F(Layer, NoMessageSinkMeansNoMessage) {
    track.setMessagePrompt(nullptr);
    resources.images["BROKEN"] = test::wavImage({0, 0}, 1, 48000, 16);
    EXPECT_FALSE(track.LoadTrackWave("BROKEN", true));
}

TEST_F(Layer, LoadTrackInternalReadsABlockOfTheDocument) {
    // Ten bytes in front and five behind make the block start at position 11, counted from 1, and
    // end before the file does. Both the position and the length must therefore be respected.
    std::vector<uint8_t> bytes(10, 0xAA);
    std::vector<uint8_t> image = test::wavImage16({5, -5, 7}, 1);
    bytes.insert(bytes.end(), image.begin(), image.end());
    bytes.insert(bytes.end(), 5, 0xBB);
    test::TempPath doc("internal.tbn");
    test::writeFile(doc.str(), bytes);
    RhythmFile file(doc.str(), RhythmFile::Mode::Read);
    ASSERT_TRUE(track.LoadTrackInternal(file, 11, int32_t(image.size())));
    EXPECT_EQ(track.SampleData(), (std::vector<int16_t>{5, -5, 7}));
    EXPECT_EQ(track.SourcePath(), padded("KICK3")) << "the source is the caller's business";

    // The bytes at position 1 lie within the file, so this is a refused image and gives false. The
    // three calls after it ask for ranges the file cannot supply, and those throw.
    EXPECT_FALSE(track.LoadTrackInternal(file, 1, int32_t(image.size())));  // not a WAV image there
    // The length of the whole file, counted from position 11, runs ten bytes past its end.
    EXPECT_THROW(track.LoadTrackInternal(file, 11, int32_t(bytes.size())), RhythmFileError);
    // Positions count from 1, so 0 lies before the file.
    EXPECT_THROW(track.LoadTrackInternal(file, 0, 4), RhythmFileError);
    EXPECT_THROW(track.LoadTrackInternal(file, 11, -1), RhythmFileError);
    // The three values from the first load survive all four failed calls.
    EXPECT_EQ(track.SampleCount(), 3);
}

// Playing a layer that has no sound is neither an error nor worth a message.
TEST(PlayBuffer, WithoutASampleDoesNothing) {
    test::RecordingMessages messages;
    clsTrack layer;
    layer.setMessagePrompt(&messages);
    layer.PlayBuffer();
    EXPECT_TRUE(messages.shown.empty());
}

// The preview plays a mono 22050 Hz sound as the loop plays a note of it: both sides equal
// (not the mono values taken as left/right pairs), every frame twice at 44100 Hz, and the
// whole of a sound longer than 3 s.
TEST_F(Layer, PreviewOfAMonoSoundIsTheLoopsNoteOfIt) {
    constexpr int kFrames = 77175;  // 3.5 s at 22050 Hz
    std::vector<uint8_t> data(kFrames);
    // A square wave that changes side every 20 frames, between 218 and 38. No value is 128, so
    // silence in the preview would be a fault of the conversion.
    for (int i = 0; i < kFrames; ++i) data[size_t(i)] = uint8_t(128 + ((i / 20) % 2 == 0 ? 90 : -90));
    auto image = std::make_shared<const std::vector<uint8_t>>(test::wavImage(data, 1, 22050, 8));
    ASSERT_TRUE(track.LoadTrackImage("/sounds/long.wav", image));

    const std::vector<int16_t> preview = track.PreviewData();
    ASSERT_EQ(preview.size(), size_t(4 * kFrames)) << "stereo, two frames for every frame of the file";
    for (int i = 0; i < kFrames; ++i) {
        // One file frame becomes four preview values: left and right of one output frame, then
        // left and right of its repeat. Frame 10 fills entries 40 to 43.
        const size_t at = size_t(4 * i);
        const int16_t expected = preview[at];
        ASSERT_NE(expected, 0) << "frame " << i;
        ASSERT_EQ(expected > 0, data[size_t(i)] > 128) << "frame " << i;
        for (size_t k = 1; k < 4; ++k) ASSERT_EQ(preview[at + k], expected) << "frame " << i;
    }
    // Full scale here is 32768, and 0.9 * 32768 = 29491.2. The file itself peaks at 90 * 256 =
    // 23040, so the preview must raise the level rather than pass the values through.
    EXPECT_EQ(*std::max_element(preview.begin(), preview.end()), 29491) << "90 % of full scale, as the loop";
}

}  // namespace
}  // namespace tabulon
