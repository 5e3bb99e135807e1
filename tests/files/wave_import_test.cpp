// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Importing sound files: files the engine reads are kept byte for byte, everything else
// libsndfile reads becomes a canonical 16-bit 44100 Hz image of the same sound.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "ImportRefusal.h"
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

// Every imported file comes out at 44100 Hz, 16 bits, its own channels, of the same length
// in seconds and at the same pitch on each channel.
TEST_P(ConvertsToCanonical, SameLengthAndPitchAt44100) {
    const ConvertCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder / c.file;
    writeSineFile(path, c.sine);

    WaveImportResult r = ImportWaveFile(path);
    ASSERT_EQ(r.status, WaveImportStatus::Accepted);
    // 16-bit data at 44100 Hz behind other chunks is taken as it is, with a plain header.
    EXPECT_EQ(r.converted, !c.sine.withInfoChunk);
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

// A file the engine reads already is taken as it is: its header and the data it declares,
// without the chunks that follow.
TEST(WaveImport, CanonicalFileIsTakenAsItsHeaderAndData) {
    TempFolder folder;
    for (auto [channels, rate, bits] : {std::tuple{1, 22050, 8}, std::tuple{2, 44100, 16}, std::tuple{1, 11025, 16}}) {
        const std::vector<uint8_t> wave = makeWave(800, 3, int16_t(channels), rate, int16_t(bits));
        std::vector<uint8_t> bytes = wave;
        const char tail[] = "LIST\4\0\0\0abcd";
        bytes.insert(bytes.end(), tail, tail + 12);
        writeBytes(folder / "c.wav", bytes);
        for (const WaveImportResult& r : {ImportWaveFile(folder / "c.wav"), ImportWaveImage(bytes)}) {
            ASSERT_EQ(r.status, WaveImportStatus::Accepted);
            EXPECT_FALSE(r.converted);
            EXPECT_EQ(r.image, wave);
        }
    }
}

namespace {

// Bytes this process has read from files so far (Linux keeps the count per process).
int64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

}  // namespace

// A header declaring 400,000 bytes, padded to a gigabyte: only the declared data is read.
// One declaring more than the limit is refused without reading its data.
TEST(WaveImport, ReadsOnlyTheDeclaredDataOfAPaddedFile) {
    TempFolder folder;
    constexpr uintmax_t kGigabyte = uintmax_t(1) << 30;
    for (int32_t declared : {400000, kImportMaxDataBytes + 2}) {
        SCOPED_TRACE(declared);
        std::vector<uint8_t> wave = makeWaveOfDataSize(400000);
        std::memcpy(wave.data() + 40, &declared, 4);
        writeBytes(folder / "padded.wav", wave);
        std::filesystem::resize_file(folder / "padded.wav", kGigabyte);  // sparse: costs no disk

        const int64_t before = bytesReadSoFar();
        const WaveImportResult r = ImportWaveFile(folder / "padded.wav");
        const int64_t read = bytesReadSoFar() - before;
        if (declared <= kImportMaxDataBytes) {
            ASSERT_EQ(r.status, WaveImportStatus::Accepted);
            EXPECT_EQ(r.image.size(), 44u + 400000u);
            EXPECT_TRUE(std::equal(r.image.begin() + 44, r.image.end(), wave.begin() + 44));
        } else {
            EXPECT_EQ(r.status, WaveImportStatus::TooLarge);
            EXPECT_TRUE(r.image.empty());
        }
        if (before >= 0) {
            EXPECT_LE(read, int64_t(kImportMaxDataBytes) + 65536) << "bytes read";
        }
    }
}

// Every refusal, on the canonical path and through libsndfile, with the text the user reads.
TEST(WaveImport, RefusalsSayWhatIsWrong) {
    TempFolder folder;
    writeBytes(folder / "text.wav", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    writeBytes(folder / "empty.wav", {});
    writeSineFile(folder / "three.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 3, 100});
    writeSineFile(folder / "silent.aiff", {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, 0});
    writeBytes(folder / "nodata.wav", makeWaveOfDataSize(0));
    writeBytes(folder / "at.wav", makeWaveOfDataSize(kImportMaxDataBytes));
    writeBytes(folder / "over.wav", makeWaveOfDataSize(kImportMaxDataBytes + 2));
    writeBytes(folder / "long8.wav", makeWave(kImportMaxDataBytes + 1, 1, 1, 22050, 8));
    // 100000 frames at 22050 Hz are 200000 frames at 44100 Hz: 400000 bytes mono, 800000
    // bytes stereo.
    writeSineFile(folder / "mono.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 100000});
    writeSineFile(folder / "stereo.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, 100000});

    const std::string notSound = " is not a sound file that can be read.\n"
                                 "Please select a different file or built-in instrument.";
    const std::string noSound = " holds no sound.\nPlease select a different file or built-in instrument.";
    const std::string tooLong = " is too long to import.\nOnce converted it would last longer than ";
    const std::string most = " seconds, the most an imported sound can last.";
    const struct {
        std::string name;
        WaveImportStatus status;
        std::string text;
    } cases[] = {
        {"text.wav", WaveImportStatus::NotValid, "\"text.wav\"" + notSound},
        {"empty.wav", WaveImportStatus::NotValid, "\"empty.wav\"" + notSound},
        {"missing.wav", WaveImportStatus::NotValid, "\"missing.wav\"" + notSound},
        {"three.wav", WaveImportStatus::TooManyChannels,
         "\"three.wav\" has more than two channels.\nPlease select a mono or stereo sound, or a built-in instrument."},
        {"silent.aiff", WaveImportStatus::NoData, "\"silent.aiff\"" + noSound},
        {"nodata.wav", WaveImportStatus::NoData, "\"nodata.wav\"" + noSound},
        {"at.wav", WaveImportStatus::Accepted, ""},
        {"over.wav", WaveImportStatus::TooLarge, "\"over.wav\"" + tooLong + "5.6" + most},
        {"long8.wav", WaveImportStatus::TooLarge, "\"long8.wav\"" + tooLong + "22.6" + most},
        {"mono.flac", WaveImportStatus::Accepted, ""},
        {"stereo.flac", WaveImportStatus::TooLarge, "\"stereo.flac\"" + tooLong + "2.8" + most},
    };
    for (const auto& c : cases) {
        const WaveImportResult r = ImportWaveFile(folder / c.name);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(ImportRefusalText(r, c.name), c.text);
        if (r.status != WaveImportStatus::Accepted) {
            EXPECT_TRUE(r.image.empty()) << c.name;
        }
    }
    EXPECT_EQ(ImportWaveFile(folder.path().string()).status, WaveImportStatus::NotValid);
}

// The memory reader: no bytes at all, a header alone and prefixes of a FLAC file are
// refused or read without touching anything outside what is there (the sanitizer build
// checks the reads).
TEST(WaveImport, ShortImagesInMemoryAreRefused) {
    EXPECT_EQ(ImportWaveImage({}).status, WaveImportStatus::NotValid);
    EXPECT_EQ(ImportWaveImage(makeWaveOfDataSize(0)).status, WaveImportStatus::NoData);
    TempFolder folder;
    writeSineFile(folder / "f.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 2000});
    const std::vector<uint8_t> flac = readBytes(folder / "f.flac");
    for (size_t n = 0; n < flac.size(); n += 97)
        EXPECT_NE(ImportWaveImage(std::span(flac).first(n)).status, WaveImportStatus::TooLarge) << n;
    EXPECT_EQ(ImportWaveImage(flac).status, WaveImportStatus::Accepted);
}

// Float samples that are not numbers import as silence and infinities as full scale, at
// 44100 Hz exactly and through the resampler as if the file held 0 and +-1 in their place.
TEST(WaveImport, NotANumberIsSilenceAndInfinityFullScale) {
    TempFolder folder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> odd = {0.5f, nan, inf, -inf, 0.25f, -nan};
    writeFloatFile(folder / "odd.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, odd);
    WaveImportResult r = ImportWaveFile(folder / "odd.wav");
    ASSERT_EQ(r.status, WaveImportStatus::Accepted);
    EXPECT_EQ(canonicalValues(r.image), (std::vector<int16_t>{16384, 0, 32767, -32768, 8192, 0}));

    std::vector<float> wave(2000), plain(2000);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = plain[i] = 0.4f * float(std::sin(0.05 * double(i)));
    wave[500] = nan, plain[500] = 0.0f;
    wave[1200] = inf, plain[1200] = 1.0f;
    wave[1201] = -inf, plain[1201] = -1.0f;
    writeFloatFile(folder / "odd22050.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, wave);
    writeFloatFile(folder / "plain22050.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, plain);
    r = ImportWaveFile(folder / "odd22050.wav");
    ASSERT_EQ(r.status, WaveImportStatus::Accepted);
    EXPECT_TRUE(r.converted);
    EXPECT_EQ(r.image, ImportWaveFile(folder / "plain22050.wav").image);
}

namespace {

// The same file with a chunk of another kind between its format and its data.
std::vector<uint8_t> withChunkBeforeData(const std::vector<uint8_t>& plain, const char* tag) {
    std::vector<uint8_t> moved;
    moved.reserve(plain.size() + 12);
    moved.assign(plain.begin(), plain.begin() + 36);
    const uint8_t chunk[] = {uint8_t(tag[0]), uint8_t(tag[1]), uint8_t(tag[2]), uint8_t(tag[3]), 4, 0, 0, 0, 1, 2, 3, 4};
    moved.insert(moved.end(), chunk, chunk + 12);
    moved.insert(moved.end(), plain.begin() + 36, plain.end());
    const uint32_t riff = uint32_t(moved.size() - 8);
    std::memcpy(moved.data() + 4, &riff, 4);
    return moved;
}

}  // namespace

// A header the engine would accept but whose data chunk is elsewhere must not be read as
// sound (the engine takes whatever follows byte 44): the data chunk is found where it is.
TEST(WaveImport, ChunkInTheDataPlaceIsNotMistakenForCanonical) {
    const std::vector<uint8_t> bytes = makeWave(100, 2);
    const std::vector<uint8_t> moved = withChunkBeforeData(bytes, "JUNK");
    EXPECT_FALSE(IsCanonicalWave(moved));
    WaveImportResult r = ImportWaveImage(moved);
    ASSERT_EQ(r.status, WaveImportStatus::Accepted);
    EXPECT_EQ(r.image, bytes);
}

// One rule for the same sound whatever chunks come before its data: 8-bit data of the
// largest size an import may have is accepted with a plain header and after a LIST chunk,
// and a little more is refused with both, from a file and from memory.
TEST(WaveImport, LimitDoesNotDependOnTheChunkLayout) {
    TempFolder folder;
    for (const int32_t frames : {kImportMaxDataBytes, kImportMaxDataBytes + 2}) {
        const std::vector<uint8_t> plain = makeWave(frames, 1, 1, 44100, 8);
        const std::vector<uint8_t> listed = withChunkBeforeData(plain, "LIST");
        writeBytes(folder / "plain.wav", plain);
        writeBytes(folder / "listed.wav", listed);
        const WaveImportResult results[] = {ImportWaveFile(folder / "plain.wav"), ImportWaveFile(folder / "listed.wav"),
                                            ImportWaveImage(plain), ImportWaveImage(listed)};
        for (const WaveImportResult& r : results) {
            EXPECT_EQ(r.status, frames == kImportMaxDataBytes ? WaveImportStatus::Accepted : WaveImportStatus::TooLarge)
                << frames;
            if (r.status == WaveImportStatus::Accepted) {
                EXPECT_EQ(r.image, plain);
            }
        }
    }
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
