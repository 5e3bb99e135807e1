// Importing sound files: files the engine reads are kept byte for byte, everything else
// libsndfile reads becomes a canonical 16-bit 44100 Hz image of the same sound.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "SampleDocuments.h"
#include "SoundFixtures.h"
#include "TempFolder.h"
#include "WaveImages.h"
#include "WaveImport.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

struct ConvertCase {
    const char* name;
    const char* file;
    SineFile sine;
};

class ConvertsToCanonical : public ::testing::TestWithParam<ConvertCase> {};

}  // namespace

// Every converted file comes out at 44100 Hz, 16 bits, its own channels, of the same length
// in seconds and at the same pitch on each channel.
TEST_P(ConvertsToCanonical, SameLengthAndPitchAt44100) {
    const ConvertCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder / c.file;
    writeSineFile(path, c.sine);

    WaveImportResult r = ImportWaveFile(path);
    ASSERT_EQ(r.status, WaveImportStatus::Accepted);
    EXPECT_TRUE(r.converted);
    ASSERT_TRUE(IsCanonicalWave(r.image));
    set_maxbufferbytes(kImportMaxDataBytes);
    EXPECT_EQ(verify_wavefile(r.image.data()), MIXCORE_WAV_OK);
    EXPECT_EQ(u16(r.image, 22), c.sine.channels);
    EXPECT_EQ(u32(r.image, 24), 44100u);
    EXPECT_EQ(u16(r.image, 34), 16);

    const std::vector<int16_t> values = canonicalValues(r.image);
    const double expectedFrames = double(c.sine.frames) * 44100 / c.sine.rate;
    EXPECT_NEAR(double(values.size()) / c.sine.channels, expectedFrames, 2.0);
    const double seconds = double(c.sine.frames) / c.sine.rate;
    for (int ch = 0; ch < c.sine.channels; ++ch)
        EXPECT_NEAR(upwardCrossings(values, c.sine.channels, ch), c.sine.frequency * (ch + 1) * seconds, 1.0)
            << "channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertsToCanonical,
    ::testing::Values(
        ConvertCase{"Wav48000Pcm24Stereo", "s.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 48000}},
        ConvertCase{"WavWithListChunkBeforeData", "l.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 22050, 441.0, true}},
        ConvertCase{"Flac22050Mono", "f.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 22050}},
        ConvertCase{"WavFloat44100Stereo", "fl.wav", {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 30000}},
        ConvertCase{"WavPcm32At96000", "p.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_32, 96000, 1, 48000}},
        ConvertCase{"WavExtensible16", "x.wav", {SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 2, 20000}},
        ConvertCase{"Aiff16At8000", "a.aiff", {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1, 8000}}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

// 16-bit data at 44100 Hz keeps its exact values when only the chunks around it change.
TEST(WaveImport, SixteenBitAt44100KeepsItsValuesExactly) {
    TempFolder folder;
    const std::string path = folder / "list.wav";
    writeSineFile(path, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1000, 441.0, true});
    const std::vector<uint8_t> raw = readBytes(path);
    ASSERT_NE(std::memcmp(raw.data() + 36, "data", 4), 0) << "the fixture must hold a chunk before its data";

    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> written(size_t(info.frames * info.channels));
    sf_readf_short(f, written.data(), info.frames);
    sf_close(f);

    WaveImportResult r = ImportWaveFile(path);
    ASSERT_EQ(r.status, WaveImportStatus::Accepted);
    EXPECT_EQ(canonicalValues(r.image), written);
}

// A file the engine reads already is taken as it is, trailing chunks and all.
TEST(WaveImport, CanonicalFileIsTakenByteForByte) {
    TempFolder folder;
    for (auto [channels, rate, bits] : {std::tuple{1, 22050, 8}, std::tuple{2, 44100, 16}, std::tuple{1, 11025, 16}}) {
        std::vector<uint8_t> bytes = makeWave(800, 3, int16_t(channels), rate, int16_t(bits));
        const char tail[] = "LIST\4\0\0\0abcd";
        bytes.insert(bytes.end(), tail, tail + 12);
        writeBytes(folder / "c.wav", bytes);
        WaveImportResult r = ImportWaveFile(folder / "c.wav");
        ASSERT_EQ(r.status, WaveImportStatus::Accepted);
        EXPECT_FALSE(r.converted);
        EXPECT_EQ(r.image, bytes);
    }
}

TEST(WaveImport, DataBeyondTheLimitIsTooLarge) {
    TempFolder folder;
    // Canonical: the limit itself passes, one value more does not.
    writeBytes(folder / "at.wav", makeWaveOfDataSize(kImportMaxDataBytes));
    writeBytes(folder / "over.wav", makeWaveOfDataSize(kImportMaxDataBytes + 2));
    EXPECT_EQ(ImportWaveFile(folder / "at.wav").status, WaveImportStatus::Accepted);
    EXPECT_EQ(ImportWaveFile(folder / "over.wav").status, WaveImportStatus::TooLarge);
    // Converted: judged by the size after conversion. 100000 frames at 22050 Hz are
    // 200000 frames at 44100 Hz, 400000 bytes mono and 800000 bytes stereo.
    writeSineFile(folder / "mono.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 100000});
    writeSineFile(folder / "stereo.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, 100000});
    EXPECT_EQ(ImportWaveFile(folder / "mono.flac").status, WaveImportStatus::Accepted);
    WaveImportResult big = ImportWaveFile(folder / "stereo.flac");
    EXPECT_EQ(big.status, WaveImportStatus::TooLarge);
    EXPECT_TRUE(big.image.empty());
}

TEST(WaveImport, UnreadableFilesAreNotValid) {
    TempFolder folder;
    writeBytes(folder / "text.wav", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    writeSineFile(folder / "three.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 3, 100});
    writeBytes(folder / "empty.wav", {});
    for (const char* name : {"text.wav", "three.wav", "empty.wav", "missing.wav"})
        EXPECT_EQ(ImportWaveFile(folder / name).status, WaveImportStatus::NotValid) << name;
    EXPECT_EQ(ImportWaveFile(folder.path().string()).status, WaveImportStatus::NotValid);
}

// A header the engine would accept but whose data chunk is elsewhere must not be read as
// sound: the engine takes whatever follows byte 44.
TEST(WaveImport, ChunkInTheDataPlaceIsNotMistakenForCanonical) {
    std::vector<uint8_t> bytes = makeWave(100, 2);
    std::vector<uint8_t> moved(bytes.begin(), bytes.begin() + 36);
    const uint8_t info[] = {'J', 'U', 'N', 'K', 4, 0, 0, 0, 1, 2, 3, 4};
    moved.insert(moved.end(), info, info + 12);
    moved.insert(moved.end(), bytes.begin() + 36, bytes.end());
    const uint32_t riff = uint32_t(moved.size() - 8);
    std::memcpy(moved.data() + 4, &riff, 4);
    EXPECT_FALSE(IsCanonicalWave(moved));
    WaveImportResult r = ImportWaveImage(moved);
    ASSERT_EQ(r.status, WaveImportStatus::Accepted);
    EXPECT_TRUE(r.converted);
    EXPECT_EQ(canonicalValues(r.image), canonicalValues(bytes));
}

// A document keeps the converted image of an imported FLAC, so it opens (and sounds the
// same) after the FLAC is gone.
TEST(WaveImport, DocumentStoresTheConvertedImage) {
    setUpEngineAsAtStartUp();
    TempFolder folder;
    const std::string flac = folder / "shaker.flac";
    writeSineFile(flac, {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 9600});
    WaveImportResult r = ImportWaveFile(flac);
    ASSERT_EQ(r.status, WaveImportStatus::Accepted);
    auto image = std::make_shared<const std::vector<uint8_t>>(r.image);

    TestRhythm rhythm(1, 4, 4, 120);
    rhythm.Tracks.push_back(std::make_unique<clsTrack>());
    rhythm.Strips.push_back({});
    clsTrack& layer = *rhythm.Tracks.back();
    layer.setSongStructure(&rhythm.Song);
    ASSERT_TRUE(layer.LoadTrackImage(flac, image));
    layer.AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
    rhythm.save(folder / "doc.tbn");
    std::filesystem::remove(flac);

    TestRhythm reopened(1, 4, 4, 120);
    reopened.open(folder / "doc.tbn");
    ASSERT_EQ(reopened.Tracks.size(), 1u);
    EXPECT_EQ(reopened.Tracks[0]->SampleData(), layer.SampleData());
    // The bank holds the canonical image itself.
    const std::vector<uint8_t> doc = readBytes(folder / "doc.tbn");
    EXPECT_NE(std::search(doc.begin(), doc.end(), r.image.begin(), r.image.end()), doc.end());
}
