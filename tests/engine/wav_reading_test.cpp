// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// WAV header checks, including malformed and truncated images, and the conversion of
// sample data to 16-bit values at 44100 frames per second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "EngineState.h"
#include "mixcore.h"

namespace {

// Stores the value little-endian, lowest byte first, as WAV headers need: put32(w, 16, 16) leaves
// the bytes 16, 0, 0, 0. The vector must already reach to at + 3, since nothing here grows it.
void put32(std::vector<uint8_t>& w, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) w[at + i] = uint8_t(v >> (8 * i));
}
void put16(std::vector<uint8_t>& w, size_t at, uint16_t v) {
    w[at] = uint8_t(v);
    w[at + 1] = uint8_t(v >> 8);
}

// A canonical, valid image with the given format and data bytes.
std::vector<uint8_t> wav(int16_t channels, int32_t rate, int16_t bits, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> w(44 + data.size());
    std::memcpy(&w[0], "RIFF", 4);
    put32(w, 4, uint32_t(36 + data.size()));
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put32(w, 16, 16);
    put16(w, 20, 1);
    put16(w, 22, uint16_t(channels));
    put32(w, 24, uint32_t(rate));
    // Bytes in one frame: stereo 16-bit gives 2 * (16 / 8) = 4, and zero bits gives 0. The byte
    // rate below is built from it, so a test that spoils one of the two fields leaves the other at
    // its consistent value.
    const int16_t align = int16_t(channels * (bits / 8));
    put32(w, 28, uint32_t(rate * align));
    put16(w, 32, uint16_t(align));
    put16(w, 34, uint16_t(bits));
    std::memcpy(&w[36], "data", 4);
    put32(w, 40, uint32_t(data.size()));
    std::copy(data.begin(), data.end(), w.begin() + 44);
    return w;
}

// Lays out the values as little-endian byte pairs. The cast to uint16_t makes the shift work on
// the plain bit pattern, so -2 becomes 0xFE, 0xFF.
std::vector<uint8_t> pcm16(std::initializer_list<int16_t> values) {
    std::vector<uint8_t> out;
    for (int16_t v : values) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return out;
}

// The size has to be asked for first, because extract_data gets no capacity and relies on the
// buffer holding prepped_size values. Its return value is the channel count, or 3 for a header it
// cannot convert.
std::vector<int16_t> extract(const std::vector<uint8_t>& file, int32_t* channels) {
    std::vector<int16_t> out(size_t(prepped_size(file.data())));
    *channels = extract_data(file.data(), out.data());
    return out;
}

class WavReading : public ::testing::Test {
protected:
    // The limit outlives a single test, and several tests here change it. Setting it before each
    // one keeps results independent of test order; the "too large" cases count on exactly 1000000.
    void SetUp() override { set_maxbufferbytes(1000000); }
};

// A plain function pointer is enough for spoil because the lambdas in the table capture nothing;
// one with a capture would not convert.
struct VerifyCase {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
    int32_t code;
};

TEST_F(WavReading, VerifyReportsTheFirstFailingFieldThenTheLastWrongTag) {
    // The unspoilt image holds 8 data bytes, so its smallest valid RIFF size is 36 + 8 = 44 and 35
    // + 8 falls one short. The paired faults pin the precedence: a bad field outranks a wrong tag,
    // and the format code and RIFF size outrank the channel count. The too large cases raise the
    // RIFF size to 1000001 + 36 as well, since otherwise that check would answer first.
    const VerifyCase cases[] = {
        {"valid", [](auto&) {}, MIXCORE_WAV_OK},
        {"RIFF", [](auto& w) { w[0] = 'X'; }, MIXCORE_WAV_NOT_RIFF},
        {"WAVE", [](auto& w) { w[8] = 'X'; }, MIXCORE_WAV_NOT_WAVE},
        {"fmt", [](auto& w) { w[14] = 'X'; }, MIXCORE_WAV_NOT_FMT},
        {"fmt size", [](auto& w) { put32(w, 16, 18); }, MIXCORE_WAV_BAD_FMT_SIZE},
        {"later tag wins", [](auto& w) { w[0] = 'X'; w[8] = 'X'; }, MIXCORE_WAV_NOT_WAVE},
        {"data tag is not checked", [](auto& w) { w[36] = 'L'; }, MIXCORE_WAV_OK},
        {"not PCM", [](auto& w) { put16(w, 20, 3); }, MIXCORE_WAV_NOT_PCM},
        {"not PCM beats a field", [](auto& w) { put16(w, 20, 3); put16(w, 22, 3); }, MIXCORE_WAV_NOT_PCM},
        {"RIFF size too small", [](auto& w) { put32(w, 4, 35 + 8); }, MIXCORE_WAV_BAD_RIFF_SIZE},
        {"RIFF size most negative", [](auto& w) { put32(w, 4, 0x80000000u); }, MIXCORE_WAV_BAD_RIFF_SIZE},
        {"three channels", [](auto& w) { put16(w, 22, 3); }, MIXCORE_WAV_BAD_CHANNELS},
        {"no channels", [](auto& w) { put16(w, 22, 0); }, MIXCORE_WAV_BAD_CHANNELS},
        {"misspelt fmt and 3 channels", [](auto& w) { w[14] = 'X'; put16(w, 22, 3); }, MIXCORE_WAV_BAD_CHANNELS},
        {"RIFF size before channels", [](auto& w) { put32(w, 4, 0); put16(w, 22, 3); }, MIXCORE_WAV_BAD_RIFF_SIZE},
        {"48000 Hz", [](auto& w) { put32(w, 24, 48000); }, MIXCORE_WAV_BAD_RATE},
        {"rate before bits", [](auto& w) { put32(w, 24, 48000); put16(w, 34, 24); }, MIXCORE_WAV_BAD_RATE},
        {"24 bits", [](auto& w) { put16(w, 34, 24); }, MIXCORE_WAV_BAD_BITS},
        {"block alignment", [](auto& w) { put16(w, 32, 4); }, MIXCORE_WAV_BAD_BLOCK_ALIGN},
        {"bytes per second", [](auto& w) { put32(w, 28, 44100); }, MIXCORE_WAV_BAD_BYTE_RATE},
        {"too large", [](auto& w) { put32(w, 40, 1000001); put32(w, 4, 1000037); }, MIXCORE_WAV_TOO_LARGE},
        {"too large beats a tag", [](auto& w) { w[0] = 'X'; put32(w, 40, 1000001); put32(w, 4, 1000037); },
         MIXCORE_WAV_TOO_LARGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a fresh image, so faults do not add up from one row to the next.
        auto w = wav(1, 44100, 16, pcm16({1, 2, 3, 4}));
        c.spoil(w);
        EXPECT_EQ(verify_wavefile(w.data()), c.code);
        // The length-checked variant agrees wherever the image holds its data.
        if (c.code != MIXCORE_WAV_TOO_LARGE) {
            EXPECT_EQ(verify_wavefile_len(w.data(), int32_t(w.size())), c.code);
        }
    }
}

TEST_F(WavReading, LargestAcceptedDataSizeFollowsSetMaxBufferBytes) {
    // 600000 bytes lie between the two limits used, so the same image is refused at 500000 and
    // accepted at 1000000.
    auto w = wav(2, 44100, 16, std::vector<uint8_t>(600000));
    EXPECT_EQ(set_maxbufferbytes(500000), 500000);
    EXPECT_EQ(verify_wavefile(w.data()), MIXCORE_WAV_TOO_LARGE);
    set_maxbufferbytes(1000000);
    EXPECT_EQ(verify_wavefile(w.data()), MIXCORE_WAV_OK);
    EXPECT_EQ(verify_wavefile_len(w.data(), int32_t(w.size())), MIXCORE_WAV_OK);
}

// Every prefix of a valid image is copied into a buffer of exactly that size, so that a
// read past the bytes held shows up under AddressSanitizer.
TEST_F(WavReading, EveryTruncationOfAValidImageIsReportedWithoutReadingPastIt) {
    // 44 header bytes and 12 data bytes make 56, so the loop covers lengths 0 to 55: cuts inside
    // the header and cuts inside the data must give the same code. A negative length counts as
    // truncated too.
    const auto whole = wav(2, 22050, 16, pcm16({1, -1, 2, -2, 3, -3}));
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> prefix(whole.begin(), whole.begin() + long(length));
        EXPECT_EQ(verify_wavefile_len(prefix.data(), int32_t(length)), MIXCORE_WAV_TRUNCATED);
    }
    EXPECT_EQ(verify_wavefile_len(whole.data(), int32_t(whole.size())), MIXCORE_WAV_OK);
    EXPECT_EQ(verify_wavefile_len(whole.data(), -1), MIXCORE_WAV_TRUNCATED);
}

// The size is unsigned so that a row can state bit patterns that read as negative in a signed
// 32-bit field. The export tests have a different SizeCase; the unnamed namespaces keep the two
// apart.
struct SizeCase {
    const char* name;
    uint32_t data_size;
    int32_t max_bytes;
    int32_t code;
};

TEST_F(WavReading, AbsurdDataSizesGetAClearCode) {
    // 0x7FFFFFDB is 2^31 - 1 - 36, the largest data size whose RIFF size still fits a signed
    // 32-bit value. Over the limit it is reported as too large, before the 4 bytes held are
    // compared; with the limit out of the way the same size is truncated. Declaring 3 bytes of the
    // 4 held is accepted.
    const SizeCase cases[] = {
        {"negative", 0xFFFFFFFFu, 1000000, MIXCORE_WAV_TRUNCATED},
        {"most negative", 0x80000000u, INT32_MAX, MIXCORE_WAV_TRUNCATED},
        {"2^31 - 1 leaves no room in the RIFF size", 0x7FFFFFFFu, INT32_MAX, MIXCORE_WAV_BAD_RIFF_SIZE},
        {"largest, over the limit", 0x7FFFFFDBu, 1000000, MIXCORE_WAV_TOO_LARGE},
        {"largest, within the limit", 0x7FFFFFDBu, INT32_MAX, MIXCORE_WAV_TRUNCATED},
        {"one byte more than held", 5, 1000000, MIXCORE_WAV_TRUNCATED},
        {"fewer than held", 3, 1000000, MIXCORE_WAV_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_maxbufferbytes(c.max_bytes);
        auto w = wav(1, 44100, 8, {1, 2, 3, 4});
        put32(w, 40, c.data_size);
        put32(w, 4, 0x7FFFFFFFu);  // keeps the RIFF size check out of the way
        EXPECT_EQ(verify_wavefile_len(w.data(), int32_t(w.size())), c.code);
        // Conversion never goes past the declared data, and gives nothing for a negative size.
        if (int32_t(c.data_size) < 0) {
            EXPECT_EQ(prepped_size(w.data()), 0);
            int16_t untouched = 77;
            EXPECT_EQ(extract_data(w.data(), &untouched), 3);
            EXPECT_EQ(untouched, 77);
        }
    }
}

TEST_F(WavReading, Mono16BitAt44100IsCopiedUnchanged) {
    const auto w = wav(1, 44100, 16, pcm16({-32768, 32767, 0, -1, 1234}));
    EXPECT_EQ(prepped_size(w.data()), 5);
    // The 99 passed to the _test variants has no effect on the results: they match the plain
    // calls, here and below.
    EXPECT_EQ(prepped_size_test(w.data(), 99), 5);
    int32_t channels = 0;
    EXPECT_EQ(extract(w, &channels), (std::vector<int16_t>{-32768, 32767, 0, -1, 1234}));
    EXPECT_EQ(channels, 1);
    std::vector<int16_t> again(5);
    EXPECT_EQ(extract_data_test(w.data(), again.data(), 99), 1);
    EXPECT_EQ(again, (std::vector<int16_t>{-32768, 32767, 0, -1, 1234}));
}

TEST_F(WavReading, EightBitAt22050IsCentredScaledAndDoubled) {
    // A byte b becomes (b - 128) * 256: 128 gives 0, 0 gives -32768 and 255 gives 127 * 256 =
    // 32512. At half of 44100 each value is written twice, so 100 bytes make 200 values.
    std::vector<uint8_t> data(100, 128);
    data[0] = 128;
    data[1] = 0;
    data[2] = 255;
    const auto w = wav(1, 22050, 8, data);
    EXPECT_EQ(prepped_size(w.data()), 200);
    int32_t channels = 0;
    const auto out = extract(w, &channels);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ((std::vector<int16_t>(out.begin(), out.begin() + 8)),
              (std::vector<int16_t>{0, 0, -32768, -32768, 32512, 32512, 0, 0}));
}

TEST_F(WavReading, StereoAt11025RepeatsWholeFrames) {
    // 44100 / 11025 = 4 copies of each frame. The left and right values must stay paired;
    // repeating single values would give 1, 1, 1, 1, -1 and so on, mixing the channels.
    const auto w = wav(2, 11025, 16, pcm16({1, -1, 2, -2}));
    int32_t channels = 0;
    EXPECT_EQ(extract(w, &channels),
              (std::vector<int16_t>{1, -1, 1, -1, 1, -1, 1, -1, 2, -2, 2, -2, 2, -2, 2, -2}));
    EXPECT_EQ(channels, 2);
}

TEST_F(WavReading, IncompleteValuesAndFramesAtTheEnd) {
    // An odd byte of 16-bit data is dropped.
    const auto odd = wav(1, 44100, 16, {1, 0, 2, 0, 3});
    EXPECT_EQ(prepped_size(odd.data()), 2);

    // A stereo frame held only in part keeps its place, its missing value silent.
    auto partial = wav(2, 22050, 16, pcm16({1, -1, 2}));
    int32_t channels = 0;
    EXPECT_EQ(extract(partial, &channels), (std::vector<int16_t>{1, -1, 1, -1, 2, 0}));
}

struct UnusableCase {
    const char* name;
    int16_t channels;
    int32_t rate;
    int16_t bits;
};

TEST_F(WavReading, HeadersThatCannotBeConvertedGiveNothing) {
    // 4410 divides 44100 evenly and is still refused, so an even ratio alone does not make a rate
    // usable.
    const UnusableCase cases[] = {
        {"48000 Hz", 1, 48000, 16}, {"zero rate", 1, 0, 16},     {"4410 Hz", 1, 4410, 16},
        {"24 bits", 1, 44100, 24},  {"zero bits", 1, 44100, 0}, {"no channels", 0, 44100, 16},
        {"three channels", 3, 22050, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = wav(c.channels, c.rate, c.bits, pcm16({1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(prepped_size(w.data()), 0);
        // With three channels the returned 3 could pass for a channel count, so the unchanged 77
        // is what shows that nothing was converted.
        int16_t untouched = 77;
        EXPECT_EQ(extract_data(w.data(), &untouched), 3);
        EXPECT_EQ(untouched, 77);
    }
}

}  // namespace
