// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Rendering the loop into a WAV image: sizes, header, scaling, the mono average, the
// 22050 Hz frame selection and the fade over the last 441 output frames.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "EngineState.h"
#include "mixcore.h"

namespace {

using mixcore::engine;

uint32_t u32(const std::vector<uint8_t>& w, size_t at) {
    return uint32_t(w[at]) | uint32_t(w[at + 1]) << 8 | uint32_t(w[at + 2]) << 16 |
           uint32_t(w[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& w, size_t at) { return uint16_t(w[at] | w[at + 1] << 8); }
int16_t sample16(const std::vector<uint8_t>& w, size_t index) { return int16_t(u16(w, 44 + 2 * index)); }

std::vector<uint8_t> render(int16_t channels, int32_t rate, int16_t bytes) {
    std::vector<uint8_t> image(size_t(wavefile_output_size(channels, rate, bytes)));
    master_to_wavefile(image.data(), channels, rate, bytes);
    return image;
}

class MasterToWavefile : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reverb_amp = 1.0f;
        set_maxbufferbytes(INT32_MAX);
    }
    void TearDown() override {
        engine().reverb_amp = 1.0f;
        set_maxbufferbytes(1000000);
        free_buffers();
    }
    // A loop of `frames` frames whose every entry holds `value`.
    static void constant_loop(int32_t frames, int32_t value) {
        free_buffers();
        ASSERT_EQ(alloc_buffers(frames, frames), 0);
        for (int32_t i = 0; i < 2 * frames; ++i) engine().master_buffer[i] = value;
    }
};

struct SizeCase {
    int32_t frames;
    int16_t channels;
    int32_t rate;
    int16_t bytes;
    int32_t image_size, data_size;
    int32_t pad = 0;  // the RIFF pad byte after data of an odd size
};

TEST_F(MasterToWavefile, ImageSizesAndHeaderAgreeWithTheFramesWritten) {
    const SizeCase cases[] = {
        {16538, 2, 44100, 2, 4 * 16538 + 44, 4 * 16538},  // CD quality
        {16538, 1, 22050, 1, 16538 / 2 + 44 + 1, 16538 / 2, 1},  // low quality, odd data
        {16540, 1, 22050, 1, 16540 / 2 + 44, 16540 / 2},
        {16537, 2, 44100, 2, 4 * 16537 + 44, 4 * 16537},
        {16537, 1, 22050, 1, 16537 / 2 + 44, 16537 / 2},
        // Two channels at half rate and an odd frame count: the image has two bytes to
        // spare and the header counts only the frames written.
        {16537, 2, 22050, 2, 2 * 16537 + 44, 4 * (16537 / 2)},
        {16537, 1, 44100, 2, 2 * 16537 + 44, 2 * 16537},
        {16537, 2, 11025, 1, 16537 / 2 + 44, 2 * (16537 / 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " x " << c.rate
                                        << " x " << c.bytes);
        constant_loop(c.frames, 1000);
        // A buffer that is not zero-filled: the pad byte is written, not left as found.
        std::vector<uint8_t> image(size_t(wavefile_output_size(c.channels, c.rate, c.bytes)), 0xAA);
        master_to_wavefile(image.data(), c.channels, c.rate, c.bytes);
        ASSERT_EQ(int32_t(image.size()), c.image_size);
        if (c.pad != 0) {
            EXPECT_EQ(image.back(), 0);
        }
        EXPECT_EQ(verify_wavefile_len(image.data(), int32_t(image.size())), MIXCORE_WAV_OK);
        EXPECT_EQ(u16(image, 22), c.channels);
        EXPECT_EQ(u32(image, 24), uint32_t(c.rate));
        EXPECT_EQ(u32(image, 28), uint32_t(c.rate * c.channels * c.bytes));
        EXPECT_EQ(u16(image, 32), c.channels * c.bytes);
        EXPECT_EQ(u16(image, 34), 8 * c.bytes);
        EXPECT_EQ(u32(image, 40), uint32_t(c.data_size));
        EXPECT_EQ(u32(image, 4), uint32_t(c.data_size + 36 + c.pad));
        EXPECT_EQ(std::memcmp(image.data() + 36, "data", 4), 0);
    }
}

TEST_F(MasterToWavefile, FormatsItCannotWriteGiveAnEmptyImage) {
    constant_loop(1000, 1000);
    const struct {
        int16_t channels;
        int32_t rate;
        int16_t bytes;
    } cases[] = {{3, 44100, 2}, {0, 44100, 2}, {2, 44100, 3}, {2, 0, 2}, {2, 48000, 2}, {1, -22050, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ASSERT_EQ(wavefile_output_size(c.channels, c.rate, c.bytes), 44);
        std::vector<uint8_t> image(44);
        master_to_wavefile(image.data(), c.channels, c.rate, c.bytes);
        EXPECT_EQ(u32(image, 40), 0u);
        EXPECT_EQ(u32(image, 4), 36u);
    }
}

TEST_F(MasterToWavefile, SilentLoopGivesSilence) {
    constant_loop(2000, 0);
    const auto cd = render(2, 44100, 2);
    EXPECT_EQ(engine().output_scale, 0.9f);
    EXPECT_EQ(std::vector<uint8_t>(cd.begin() + 44, cd.end()), std::vector<uint8_t>(cd.size() - 44, 0));
    const auto low = render(1, 22050, 1);
    EXPECT_EQ(std::vector<uint8_t>(low.begin() + 44, low.end()),
              std::vector<uint8_t>(low.size() - 44, 128));
}

// A constant loop of 10000 has the scale 32768 / 10000 x 0.9: full value 29491.2.
TEST_F(MasterToWavefile, CdQualityScalesToNinetyPercentAndFadesTheLast441Frames) {
    constant_loop(2000, 10000);
    const auto image = render(2, 44100, 2);
    EXPECT_EQ(sample16(image, 0), 29491);
    EXPECT_EQ(sample16(image, 1), 29491);
    EXPECT_EQ(sample16(image, 2 * 1558 + 1), 29491);  // last frame before the tail
    EXPECT_EQ(sample16(image, 2 * 1559), 29491);      // first tail frame keeps its value
    EXPECT_EQ(sample16(image, 2 * 1999), 66);         // last frame: 29491.2 / 441
    EXPECT_EQ(sample16(image, 2 * 1999 + 1), 66);
    for (int frame = 1560; frame < 2000; ++frame)
        ASSERT_LT(sample16(image, 2 * frame), sample16(image, 2 * frame - 2)) << frame;

    constant_loop(2000, -10000);
    const auto negative = render(2, 44100, 2);
    EXPECT_EQ(sample16(negative, 0), -29491);
    EXPECT_EQ(sample16(negative, 2 * 1999), -66);
}

TEST_F(MasterToWavefile, LowQualityAveragesTheChannelsAndFades) {
    constant_loop(2000, 10000);
    auto image = render(1, 22050, 1);
    ASSERT_EQ(image.size(), 1044u);
    EXPECT_EQ(image[44], 243);             // 20000 x s / 512 + 128 = 243.2
    EXPECT_EQ(image[44 + 558], 243);       // first tail frame
    EXPECT_EQ(image[44 + 999], 128);       // 115.2 / 441 + 128

    constant_loop(2000, -10000);
    image = render(1, 22050, 1);
    EXPECT_EQ(image[44], 12);              // -115.2 + 128 = 12.8
    EXPECT_EQ(image[44 + 999], 127);       // -0.26 + 128

    // A note panned hard left gives the single channel half the left level.
    free_buffers();
    ASSERT_EQ(alloc_buffers(2000, 500), 0);
    set_volume_multiple(100.0f);
    const std::vector<int16_t> note(1000, 1000);
    paste_buffer(note.data(), 1000, 0, 1, 100, -1, 1.0f);
    const auto cd = render(2, 44100, 2);
    EXPECT_EQ(sample16(cd, 0), 29491);
    EXPECT_EQ(sample16(cd, 1), 0);
    image = render(1, 22050, 1);
    EXPECT_EQ(image[44], 185);             // 29491.2 / 2 / 256 + 128 = 185.6
}

TEST_F(MasterToWavefile, HalfRateTakesEveryOtherFrameStartingWithTheFirst) {
    constant_loop(2000, 10000);
    for (int32_t frame = 1; frame < 2000; frame += 2) {
        engine().master_buffer[2 * frame] = -10000;
        engine().master_buffer[2 * frame + 1] = -10000;
    }
    const auto image = render(1, 22050, 1);
    for (size_t i = 44; i < 44 + 550; ++i) ASSERT_EQ(image[i], 243) << i;
}

TEST_F(MasterToWavefile, ReverbIsMixedByItsWeight) {
    constant_loop(2000, 0);
    for (int32_t i = 0; i < 4000; ++i) engine().reverb_buffer[i] = 20000;
    engine().reverb_amp = 0.5f;
    const auto image = render(2, 44100, 2);
    EXPECT_EQ(sample16(image, 0), 29491);
    EXPECT_EQ(sample16(image, 2 * 1999), 66);
}

// The parts of the mix at a scale of the caller's: the loop without its reverb, the reverb
// alone by its weight; values past full scale are held there (a part may be louder than
// the mix it belongs to), in both sample sizes, also in the fade.
TEST_F(MasterToWavefile, PartsRenderAtTheGivenScaleAndHoldFullScale) {
    constant_loop(2000, 0);
    for (int32_t i = 0; i < 4000; ++i) {
        engine().master_buffer[i] = i < 2000 ? 1000 : -1000;
        engine().reverb_buffer[i] = 20000;
    }
    engine().reverb_amp = 0.5f;
    auto part = [](int32_t which, float scale, int16_t bytes = 2) {
        std::vector<uint8_t> image(size_t(wavefile_output_size(2, 44100, bytes)));
        part_to_wavefile(image.data(), 2, 44100, bytes, which, scale);
        return image;
    };
    const auto dry = part(MIXCORE_PART_DRY, 2.0f);
    EXPECT_EQ(u32(dry, 40), 4u * 2000);
    EXPECT_EQ(sample16(dry, 0), 2000);
    EXPECT_EQ(sample16(dry, 2 * 1000 + 1), -2000);
    const auto reverb = part(MIXCORE_PART_REVERB, 2.0f);
    EXPECT_EQ(sample16(reverb, 0), 20000);
    const auto held = part(MIXCORE_PART_DRY, 100.0f);
    EXPECT_EQ(sample16(held, 0), 32767);
    EXPECT_EQ(sample16(held, 2 * 1000 + 1), -32768);
    EXPECT_EQ(part(MIXCORE_PART_REVERB, 100.0f, 1)[44], 255);
    // The fade comes before the holding: the last frame is at 1/441 of the value; a pass
    // that another follows is not faded.
    EXPECT_EQ(sample16(held, 2 * 1999), int16_t(-1000 * 100.0f * 0.0022675737f));
    EXPECT_EQ(sample16(part(MIXCORE_PART_DRY | MIXCORE_PART_NO_FADE, 2.0f), 2 * 1999), -2000);
    // The steady level limiter's gains of the mix cut the parts where they cut the mix.
    engine().limiter_gains.assign(2000, 1.0f);
    engine().limiter_gains[0] = 0.5f;
    EXPECT_EQ(sample16(part(MIXCORE_PART_DRY, 2.0f), 0), 1000);
    EXPECT_EQ(sample16(part(MIXCORE_PART_REVERB, 2.0f), 2), 20000);
    engine().limiter_gains.clear();
}

// A peak of 7549747 makes the scale exactly 2^-8. A mix of 2^22 - 2^-40 is held exactly
// in extended precision but reads as 2^22 in double, which would truncate one step higher.
TEST_F(MasterToWavefile, ExtendedPrecisionDecidesEachTruncation) {
    const struct {
        int16_t channels;
        int32_t rate;
        int16_t bytes;
        int32_t first_value;
    } cases[] = {{2, 44100, 2, 16383}, {2, 44100, 1, 191}, {1, 22050, 1, 159}, {1, 44100, 2, 8191}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.rate << " x " << c.bytes);
        constant_loop(3000, 0);
        engine().master_buffer[2000] = 7549747;
        engine().master_buffer[0] = 1 << 22;
        engine().reverb_buffer[0] = -1;
        engine().reverb_amp = 0x1p-40f;
        const auto image = render(c.channels, c.rate, c.bytes);
        EXPECT_EQ(engine().output_scale, 0.00390625f);
        EXPECT_EQ(c.bytes == 2 ? int32_t(sample16(image, 0)) : int32_t(image[44]), c.first_value);
    }
}

// The formulas of every exported value, written out plainly in extended precision.
int64_t trunc_ld(long double x) { return int64_t(x); }

std::vector<uint8_t> expected_data(int16_t channels, int32_t rate, int16_t bytes) {
    const auto& e = engine();
    const long double a = e.reverb_amp;
    const long double s = bytes == 2 ? (long double)e.output_scale : e.output_scale * 0.00390625L;
    const long double offset = bytes == 2 ? 0 : 128;
    const int64_t step = 44100 / rate, frames = e.loop_length / (2 * step);
    std::vector<uint8_t> out;
    auto put = [&](int64_t v) {
        out.push_back(uint8_t(v));
        if (bytes == 2) out.push_back(uint8_t(v >> 8));
    };
    for (int64_t j = 0; j < frames; ++j) {
        const int64_t at = 2 * j * step;
        const bool tail = j >= frames - 441;
        const long double f = (long double)(441 - (j - (frames - 441))) * 0.0022675737f;
        const int32_t* m = e.master_buffer.get() + at;
        const int32_t* r = e.reverb_buffer.get() + at;
        if (channels == 2) {
            for (int c = 0; c < 2; ++c) {
                const long double x = m[c] + r[c] * a;
                put(trunc_ld(tail ? x * f * s + offset : x * s + offset));
            }
        } else {
            const long double sum =
                trunc_ld((long double)trunc_ld(m[0] + r[0] * a) + m[1] + r[1] * a);
            const long double half = s * 0.5L;
            if (!tail) put(trunc_ld(sum * half + offset));
            else if (bytes == 2) put(trunc_ld((long double)trunc_ld(sum * half) * f));
            else put(trunc_ld(sum * f * half + offset));
        }
    }
    return out;
}

TEST_F(MasterToWavefile, EveryValueFollowsTheExtendedPrecisionFormulas) {
    std::mt19937 random(441);
    const float amps[] = {0.6f, 0.0f, 1.0f, 0.3333333f, 0x1p-30f};
    const int32_t spans[] = {3000000, 20000, 40};  // loud, quiet and nearly silent loops
    for (float amp : amps)
        for (int32_t span : spans) {
            SCOPED_TRACE(testing::Message() << "amp " << amp << ", span " << span);
            constant_loop(4001, 0);
            std::uniform_int_distribution<int32_t> value(-span, span);
            for (int32_t i = 0; i < 8002; ++i) {
                if (i % 7 == 3) continue;  // a few silent entries
                engine().master_buffer[i] = value(random);
                engine().reverb_buffer[i] = value(random) / 3;
            }
            engine().reverb_amp = amp;
            const struct {
                int16_t channels;
                int32_t rate;
                int16_t bytes;
            } formats[] = {{2, 44100, 2}, {1, 22050, 1}, {2, 44100, 1}, {1, 44100, 2}, {2, 22050, 2}};
            for (const auto& fmt : formats) {
                const auto image = render(fmt.channels, fmt.rate, fmt.bytes);
                const auto expected = expected_data(fmt.channels, fmt.rate, fmt.bytes);
                ASSERT_EQ(std::vector<uint8_t>(image.begin() + 44, image.begin() + 44 + long(expected.size())),
                          expected)
                    << fmt.channels << " x " << fmt.rate << " x " << fmt.bytes;
            }
        }
}

TEST_F(MasterToWavefile, LoopShorterThanTheFadeStillEndsAtOne441th) {
    constant_loop(100, 10000);
    const auto image = render(2, 44100, 2);
    ASSERT_EQ(image.size(), 444u);
    EXPECT_EQ(sample16(image, 2 * 99), 66);
    EXPECT_LT(sample16(image, 0), 29491);
}

TEST_F(MasterToWavefile, LeavesPlaybackStateAlone) {
    constant_loop(2000, 10000);
    engine().play_pos = 1234;
    render(2, 44100, 2);
    EXPECT_EQ(engine().play_pos, 1234);
    EXPECT_EQ(engine().play_state, -1);
    engine().play_pos = 0;
}

TEST(StampWavHeader, WritesOnlyTheConstantFields) {
    std::vector<uint8_t> image(48, 0xAB);
    stamp_wav_header(image.data());
    std::vector<uint8_t> expected(48, 0xAB);
    std::memcpy(&expected[0], "RIFF", 4);
    std::memcpy(&expected[8], "WAVEfmt \x10\0\0\0\x01\0", 14);
    std::memcpy(&expected[36], "data", 4);
    EXPECT_EQ(image, expected);
}

}  // namespace
