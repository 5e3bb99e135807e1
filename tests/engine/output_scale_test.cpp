// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The output scale (peak of master plus weighted reverb, cached until the loop changes)
// and the small settings exports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EngineState.h"
#include "mixcore.h"

namespace {

using mixcore::engine;

class SetScale : public ::testing::Test {
protected:
    void SetUp() override {
        set_volume_multiple(100.0f);
        engine().reverb_amp = 1.0f;
        ASSERT_EQ(alloc_buffers(100, 25), 0);
    }
    void TearDown() override {
        engine().reverb_amp = 1.0f;
        free_buffers();
    }
    static void place(int32_t entry, int32_t master, int32_t reverb) {
        engine().master_buffer[entry] = master;
        engine().reverb_buffer[entry] = reverb;
    }
};

TEST_F(SetScale, SilentLoopScalesByPointNine) {
    EXPECT_EQ(set_scale(), 0);
    EXPECT_EQ(engine().output_scale, 0.9f);
}

struct PeakCase {
    const char* name;
    int32_t master, reverb;
    float amp;
    int32_t peak;
};

TEST_F(SetScale, PeakIsTheLargestTruncatedMixOfMasterAndReverb) {
    const PeakCase cases[] = {
        {"master only", 10000, 0, 1.0f, 10000},
        {"negative counts by size", -12345, 0, 1.0f, 12345},
        {"reverb weighted", 100, 51, 0.5f, 125},
        {"negative mix truncates toward zero", -100, -51, 0.5f, 125},
        {"reverb off", 100, 100000, 0.0f, 100},
        // 2^30 - 2^-24 is held exactly in extended precision, not in double.
        {"extended precision", 1 << 30, -1, 1.0f / 16777216.0f, (1 << 30) - 1},
        {"beyond int32", INT32_MAX, INT32_MAX, 1.0f, INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        free_buffers();
        ASSERT_EQ(alloc_buffers(100, 25), 0);
        place(2, 7, 7);  // a smaller value elsewhere
        place(77, c.master, c.reverb);
        engine().reverb_amp = c.amp;
        EXPECT_EQ(set_scale(), c.peak);
        EXPECT_EQ(engine().output_scale, float(32768.0 / c.peak * 0.9));
    }
}

TEST_F(SetScale, NearTiesFarApartResolveInExtendedPrecision) {
    // Both mixes read 2^30 + 1 in double; only the later one reaches it in extended precision.
    free_buffers();
    ASSERT_EQ(alloc_buffers(50000, 1000), 0);
    engine().reverb_amp = 1.0f / 16777216.0f;
    place(10, (1 << 30) + 1, -1);
    place(90000, (1 << 30) + 1, 0);
    EXPECT_EQ(set_scale(), (1 << 30) + 1);
    place(90000, 0, 0);
    paste_buffer(nullptr, 0, 0, 1, 0, 0, 1.0f);  // marks the loop changed
    EXPECT_EQ(set_scale(), 1 << 30);
}

TEST_F(SetScale, ScaleOfAWorkedPeak) {
    place(0, 10000, 0);
    EXPECT_EQ(set_scale(), 10000);
    EXPECT_EQ(engine().output_scale, 2.94912f);
}

TEST_F(SetScale, RescansOnlyAfterTheLoopChanged) {
    place(10, 500, 0);
    EXPECT_EQ(set_scale(), 500);
    place(11, 900, 0);  // behind the engine's back: the cached peak stands
    EXPECT_EQ(set_scale(), 500);
    EXPECT_EQ(engine().output_scale, float(32768.0 / 500 * 0.9));

    // Any paste marks the loop changed, even one that adds nothing.
    const int16_t silent[1] = {0};
    paste_buffer(silent, 1, 0, 1, 100, 0, 1.0f);
    EXPECT_EQ(set_scale(), 900);

    place(12, 2000, 0);
    ASSERT_EQ(alloc_buffers(100, 25), 0);  // a new loop is silent
    EXPECT_EQ(set_scale(), 0);
}

TEST(SetVolume, ClampsAndStoresTheSquare) {
    const struct {
        float v, squared;
    } cases[] = {{0.5f, 0.25f}, {2.0f, 1.0f}, {-0.5f, 0.0f}, {0.1f, float(0.1f * double(0.1f))},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        set_volume(c.v);
        EXPECT_EQ(engine().volume_squared, c.squared) << c.v;
    }
    set_volume(1.0f);
}

TEST(SmallSettings, ReturnWhatTheyStore) {
    EXPECT_EQ(set_volume_multiple(100.0f), 0x42C80000);
    EXPECT_EQ(engine().volume_multiple, 100.0f);
    EXPECT_EQ(set_volume_multiple(-1.5f), int32_t(0xBFC00000u));
    set_volume_multiple(100.0f);
    EXPECT_EQ(set_maxbufferbytes(500000), 500000);
    EXPECT_EQ(engine().max_buffer_bytes, 500000);
    set_maxbufferbytes(1000000);
}

TEST(FindBufferMax, LargestAbsoluteValue) {
    const std::vector<int16_t> values = {3, -7, 5, -32768, 32767};
    EXPECT_EQ(find_buffer_max(values.data(), 3), 7);
    EXPECT_EQ(find_buffer_max(values.data(), 5), 32768);
    EXPECT_EQ(find_buffer_max(values.data(), 0), 0);
    EXPECT_EQ(find_buffer_max(values.data(), -4), 0);
}

}  // namespace
