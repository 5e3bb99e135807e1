// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Values that depend on rounding to single precision exactly where the engine rounds, worked
// out by hand from the gain, pan and scale formulas. An optimiser that drops one of those
// roundings (or a build that never performs it) changes these numbers by one.
//
// The two facts most of them rest on:
// - full volume: G = 100 (e - 1) x 0.5819767068693248 = 99.99999999999972, which rounds to
//   100.0f; hard left: (sin a + cos a) x 0.70710678 x G with a = 0.78539816 is
//   99.9999998322, which rounds to 100.0f again (floats between 64 and 128 are 2^-17 apart).
//   A 16-bit value v then adds exactly 100 v; unrounded, 29491 would add 2949099.995, which
//   truncates to 2949099. The right gain, (cos a - sin a) x ... = 3.4e-7, adds nothing.
// - centre: 0.70710678 x 100 = 70.710678, whose nearest float is 9268190 x 2^-17 =
//   70.71067810058594; 3643 x that = 257599.0003 (257599), while 3643 x 70.710678 =
//   257598.99995 would truncate to 257598. A one-channel note has half the gain,
//   35.355339 -> 9268190 x 2^-18 = 35.355339050292969; 5029 x that = 177802.00008 (177802)
//   against 177801.99983 unrounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EngineState.h"
#include "PlaybackState.h"
#include "SinglePrecision.h"
#include "mixcore.h"

namespace {

using mixcore::engine;

// Two roundings side by side, the shape in which GCC 12's vectoriser at -O2/-O3 dropped
// them: 33.3333333333 x 3 = 99.9999999999 must come back as 100 and 1/3 x 3 as 1.
struct Pair {
    double a, b;
};

__attribute__((noinline)) Pair rounded_pair(double x, double y) {
    return {mixcore::to_single(x * 3.0), mixcore::to_single(y * 3.0)};
}

TEST(ToSingle, RoundsOnceToTheNearestFloatEvenSideBySide) {
    const Pair p = rounded_pair(33.3333333333, 1.0 / 3);
    EXPECT_EQ(p.a, 100.0);
    EXPECT_EQ(p.b, 1.0);

    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {0.1, 0x1.99999ap-4},            // 0.1 to 24 bits, rounded up
        {1.0 + 0x1p-24, 1.0},            // a tie goes to the even neighbour
        {1.0 + 3 * 0x1p-24, 1.0 + 0x1p-22},  // and here the even one is above
        {-29491.2, -0x1.ccccccp+14},      // -29491.19921875
        {0x1p-150, 0.0},                 // half the smallest subnormal: a tie, to 0
    };
    for (const auto& c : cases) EXPECT_EQ(double(mixcore::to_single(c.in)), c.out) << c.in;
}

std::vector<int32_t> master() {
    std::vector<int32_t> out(size_t(engine().loop_length));
    copy_master_buffer(out.data(), int32_t(out.size()));
    return out;
}

class RoundedGains : public ::testing::Test {
protected:
    void SetUp() override {
        set_volume_multiple(100.0f);
        ASSERT_EQ(alloc_buffers(1000, 500), 0);
    }
    void TearDown() override { free_buffers(); }
};

struct NoteCase {
    const char* name;
    int16_t channels;
    float volume, pan;
    int16_t sample;
    int32_t left, right;
};

TEST_F(RoundedGains, FullVolumeAndCentredNotesAddTheRoundedGainTimesTheSample) {
    const NoteCase cases[] = {
        {"full left", 2, 100, -1, 29491, 2949100, 0},
        {"full left, loudest negative", 2, 100, -1, -32768, -3276800, 0},
        {"full left, removal", 2, -100, -1, 29491, -2949100, 0},
        {"full right", 2, 100, 1, 29491, 0, 2949100},
        {"full left, one channel", 1, 100, -1, 29491, 1474550, 0},
        {"centre", 2, 100, 0, 3643, 257599, 257599},
        {"centre, 29491", 2, 100, 0, 29491, 2085328, 2085328},  // 2085328.6079
        {"centre, one channel", 1, 100, 0, 5029, 177802, 177802},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        free_buffers();
        ASSERT_EQ(alloc_buffers(1000, 500), 0);
        const int16_t note[2] = {c.sample, c.sample};
        paste_buffer(note, c.channels, 10, c.channels, c.volume, c.pan, 1.0f);
        const auto m = master();
        EXPECT_EQ(m[20], c.left);
        EXPECT_EQ(m[21], c.right);
    }
}

TEST_F(RoundedGains, PitchedPasteInterpolatesThenAppliesTheRoundedGain) {
    // One channel at half speed, full left (gain 50): source positions 0, 0.5, 1, 1.5, 2 and
    // 2.5, the last halfway to the silence past the end.
    const int16_t mono[3] = {29491, -29491, 3};
    paste_buffer(mono, 3, 0, 1, 100, -1, 0.5f);
    auto m = master();
    const int32_t expected_mono[7] = {1474550, 0, -1474550, -737200, 150, 75, 0};
    for (int frame = 0; frame < 7; ++frame) {
        EXPECT_EQ(m[2 * frame], expected_mono[frame]) << frame;
        EXPECT_EQ(m[2 * frame + 1], 0) << frame;
    }

    // Two channels at 1.5 times the speed, full left (gain 100): 10 values are 5 frames,
    // 5 / 1.5 gives 3 output frames at source positions 0, 1.5 and 3.
    free_buffers();
    ASSERT_EQ(alloc_buffers(1000, 500), 0);
    const int16_t stereo[10] = {29491, 32767, 1000, 32767, -2000, 32767, 29491, 32767, 7, 7};
    paste_buffer(stereo, 10, 0, 2, 100, -1, 1.5f);
    m = master();
    const int32_t expected_left[4] = {2949100, -50000, 2949100, 0};
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(m[2 * frame], expected_left[frame]) << frame;
        EXPECT_EQ(m[2 * frame + 1], 0) << frame;
    }
}

// output_scale = 32768 / peak x 0.9 to the nearest float, i.e. 29491.2 / peak rounded.
struct ScaleCase {
    int32_t peak;
    float scale;
};

TEST_F(RoundedGains, OutputScaleIsTheRoundedRatioAndPlaysTheLoudestValueAt29491) {
    const ScaleCase cases[] = {
        {1, 0x1.ccccccp+14f},     // 29491.2: 15099494.4 steps of 2^-9, down to 29491.19921875
        {3, 0x1.333334p+13f},    // 9830.4: 10066329.6 steps of 2^-10, up to 9830.400390625
        {1000, 0x1.d7dbf4p+4f},  // 29.4912: 15461882.3 steps of 2^-19, down to 29.4911995
        {29491, 0x1.000072p+0f},  // 1 + 0.2 / 29491 = 1 + 56.9 x 2^-23, up to 1 + 57 x 2^-23
        {32768, 0x1.ccccccp-1f},            // 0.9 itself as a float
        {2949100, 0x1.47aea6p-7f},          // the full-left note above: 10737491 x 2^-30
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        free_buffers();
        ASSERT_EQ(alloc_buffers(1000, 500), 0);
        engine().master_buffer[40] = c.peak;
        engine().reverb_amp = 1.0f;
        paste_buffer(nullptr, 0, 0, 1, 0, 0, 1.0f);  // marks the loop changed
        set_volume(1.0f);
        ASSERT_EQ(set_scale(), c.peak);
        EXPECT_EQ(engine().output_scale, c.scale);

        // The loudest entry plays as trunc(peak x scale): 29491.2 minus a little, 29491.
        engine().play_pos = 0;
        mixcore::fill_chunk(0);
        EXPECT_EQ(engine().chunk_buffers[0][40], 29491);
    }
}

TEST_F(RoundedGains, FullLeftNoteOfTheLoudestSampleRoundTripsThroughTheScale) {
    const int16_t note[2] = {29491, -29491};
    paste_buffer(note, 2, 0, 2, 100, -1, 1.0f);
    set_volume(1.0f);
    engine().reverb_amp = 1.0f;
    ASSERT_EQ(set_scale(), 2949100);
    engine().play_pos = 0;
    mixcore::fill_chunk(0);
    EXPECT_EQ(engine().chunk_buffers[0][0], 29491);
    EXPECT_EQ(engine().chunk_buffers[0][1], 0);
}

}  // namespace
