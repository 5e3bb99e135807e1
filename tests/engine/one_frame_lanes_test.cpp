// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one-frame feedback line run in lanes equals the plain recurrence bit for bit: lanes
// whose guesses hold, guesses put right afterwards, both channels or one, and the report
// when a guess cannot settle. In the whole build, a last smoothing line run in lanes gives
// the reverb of the lines run one by one, in both loop modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "EffectKernels.h"
#include "EngineState.h"
#include "OneFrameLanes.h"
#include "mixcore.h"

using mixcore::engine;

namespace {

// Long enough for lanes (a stream of fewer frames runs value after value).
constexpr int64_t kFrames = 200003;

std::vector<int32_t> random_values(std::mt19937& random, size_t n, int32_t limit) {
    std::uniform_int_distribution<int32_t> value(-limit, limit);
    std::vector<int32_t> values(n);
    for (int32_t& v : values) v = value(random);
    return values;
}

// The line value after value.
std::vector<int32_t> plain(std::vector<int32_t> values, const mixcore_delay_line& line) {
    const auto gain = *mixcore::effects::exact_gain(line.gain);
    for (int c = 0; c < 2; ++c) {
        if (line.channel != 2 && line.channel != c) continue;
        for (size_t t = 1; 2 * t < values.size(); ++t)
            values[2 * t + c] = gain.apply(values[2 * (t - 1) + c], values[2 * t + c]);
    }
    return values;
}

TEST(OneFrameLanes, EqualsThePlainRecurrence) {
    struct Case {
        const char* name;
        mixcore_delay_line line;
        int64_t frames;
        int32_t limit;       // inputs lie in -limit .. limit
        int64_t impulse_at;  // a frame set to 2^24 on both channels (-1: none)
    };
    const std::vector<Case> cases = {
        {"presets' smoothing line on loud input", {1, 0.95f, 2, 2}, kFrames, 30'000'000, -1},
        {"full-range input that wraps", {1, 0.95f, 2, 2}, kFrames, std::numeric_limits<int32_t>::max(), -1},
        {"negative gain", {1, -0.95f, 2, 2}, kFrames, 5'000'000, -1},
        {"left channel only", {1, 0.9f, 2, 0}, kFrames, 5'000'000, -1},
        {"right channel only", {1, 0.5f, 2, 1}, kFrames, 5'000'000, -1},
        // A slow decay that starts just before the second lane's warm-up: its guess is wrong
        // and is put right from the kept input.
        {"guess put right afterwards", {1, 0.999f, 2, 2}, kFrames, 0, kFrames / 4 - 4096 - 100},
        // Lanes narrower than a correction: a wrong guess is put right across the whole lane
        // and on into the next one.
        {"guess put right over lanes", {1, 0.999f, 2, 2}, 70001, 0, 70001 / 4 - 4096 - 100},
        {"short stream", {1, 0.95f, 2, 2}, 999, 1000, -1},
    };
    mixcore::LargeArray<int32_t> kept;
    std::mt19937 random(21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> values = random_values(random, 2 * size_t(c.frames), c.limit);
        if (c.impulse_at >= 0) values[2 * c.impulse_at] = values[2 * c.impulse_at + 1] = 1 << 24;
        ASSERT_TRUE(mixcore::one_frame_lanes_fit(c.line));
        const std::vector<int32_t> expected = plain(values, c.line);
        ASSERT_TRUE(mixcore::one_frame_lanes(values.data(), c.frames, c.line, kept));
        EXPECT_EQ(values, expected);
    }
}

TEST(OneFrameLanes, ReportsAGuessThatCannotSettle) {
    // A gain just below 1 keeps a large value alive far past the kept input.
    const mixcore_delay_line line = {1, 0x1.fffffep-1f, 2, 2};
    std::vector<int32_t> values(2 * size_t(kFrames), 0);
    mixcore::LargeArray<int32_t> kept;
    values[2 * (kFrames / 4 - 5000)] = 1 << 30;
    ASSERT_TRUE(mixcore::one_frame_lanes_fit(line));
    EXPECT_FALSE(mixcore::one_frame_lanes(values.data(), kFrames, line, kept));
}

TEST(OneFrameLanes, TakesOnlyOneFrameFeedbackLinesBelowUnitGain) {
    EXPECT_TRUE(mixcore::one_frame_lanes_fit({1, 0.95f, 2, 2}));
    EXPECT_FALSE(mixcore::one_frame_lanes_fit({2, 0.95f, 2, 2}));
    EXPECT_FALSE(mixcore::one_frame_lanes_fit({1, 0.95f, 0, 2}));
    EXPECT_FALSE(mixcore::one_frame_lanes_fit({1, 1.0f, 2, 2}));
    EXPECT_FALSE(mixcore::one_frame_lanes_fit({1, 0.95f, 2, 3}));
    EXPECT_FALSE(mixcore::one_frame_lanes_fit({1, 1e-30f, 2, 2}));  // no exact integer form
}

// The whole build on a loop long enough for lanes, in both modes, against the lines one by
// one; a smoothing line whose guesses cannot settle falls back to them.
TEST(OneFrameLanes, BuildWithLanesEqualsTheLinesRunOneByOne) {
    const std::vector<mixcore_delay_line> preset = {
        {5568, 0.40f, 0, 0},  {5458, 0.41f, 0, 1}, {11191, 0.22f, 0, 0}, {10861, 0.215f, 0, 1},
        {16760, 0.15f, 0, 0}, {16484, 0.16f, 0, 1}, {8380, 0.05f, 0, 0}, {8159, 0.052f, 0, 1},
        {1, 0.95f, 2, 2},
    };
    const std::vector<mixcore_delay_line> slow = {{3000, 0.5f, 0, 2}, {1, 0x1.fffffep-1f, 2, 2}};
    std::mt19937 random(17);
    const std::vector<int32_t> master = random_values(random, 2 * size_t(kFrames), 20'000'000);
    const auto reverb = [] {
        std::vector<int32_t> out(size_t(engine().loop_length));
        copy_reverb_buffer(out.data(), int32_t(out.size()));
        return out;
    };
    for (uint8_t seamless : {0, 1})
        for (const auto* lines : {&preset, &slow}) {
            SCOPED_TRACE(testing::Message() << "seamless " << int(seamless) << ", lines " << lines->size());
            set_seamless_loop(seamless);
            ASSERT_EQ(alloc_buffers(int32_t(kFrames), 100), 0);
            std::copy(master.begin(), master.end(), engine().master_buffer.get());
            set_reverbamp(0.025f);
            delay_buffer_clear();
            for (const mixcore_delay_line& line : *lines) {
                if (line.channel == 2) delay_line_execute(line.delay, line.gain, line.type);
                else delay_line_channel(line.delay, line.gain, line.type, line.channel);
            }
            const std::vector<int32_t> expected = reverb();
            engine().peak_stale = true;
            const int32_t expected_peak = set_scale();

            delay_lines_build(lines->data(), int32_t(lines->size()));
            EXPECT_EQ(reverb(), expected);
            EXPECT_EQ(set_scale(), expected_peak);
        }
    set_seamless_loop(0);
    free_buffers();
}

}  // namespace
