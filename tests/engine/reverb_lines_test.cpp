// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reverb delay lines: recursive echo trains, single echoes, one-frame smoothing, the edges of
// a pass, the reverb weight and the cleared reverb.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "EngineState.h"
#include "mixcore.h"

using mixcore::engine;

namespace {

// Runs delay-line passes over a tiny loop of 100 frames and compares the whole reverb buffer with
// hand-worked trains or a plain recursion. Buffers interleave left and right, so frame f sits at
// entries 2f and 2f + 1, and a delay of d frames spans 2d entries. The engine is shared state: the
// fixture reallocates its buffers for each test, and tests that loop over cases call SetUp() again
// between them.
constexpr int32_t kFrames = 100;
constexpr int32_t kEntries = 2 * kFrames;

class ReverbLines : public ::testing::Test {
protected:
    void SetUp() override {
        free_buffers();
        alloc_buffers(kFrames, 25);
    }
    void TearDown() override { free_buffers(); }

    // The pointers are fetched anew on each call because SetUp() frees and reallocates the
    // buffers; one kept across it would dangle.
    int32_t* master() { return engine().master_buffer.get(); }
    int32_t* reverb() { return engine().reverb_buffer.get(); }
    std::vector<int32_t> reverb_copy() { return {reverb(), reverb() + kEntries}; }
};

// A reverb buffer holding the given left-channel values at the given frames, 0 elsewhere.
std::vector<int32_t> left_only(std::initializer_list<std::pair<int, int32_t>> frames) {
    std::vector<int32_t> r(kEntries, 0);
    // A frame number doubles into its left entry: {10, 500} puts 500 at entry 20.
    for (auto [frame, value] : frames) r[2 * frame] = value;
    return r;
}

struct TrainCase {
    const char* name;
    // What the pass reads as its source: 0 is loop plus reverb, 1 the loop alone, 2 the reverb
    // alone. Only 0 and 2 read back their own echoes and so make a train.
    int32_t type;
    bool seed_reverb;  // the impulse sits in R instead of M
    std::vector<int32_t> expected;
};

// Each echo is half of the one before, truncated: 125 gives 62, then 31, 15, 7, 3 and 1 at frame
// 90. The next would fall on frame 100, past the end, and is dropped rather than wrapped to the
// start.
TEST_F(ReverbLines, ChannelLineBuildsEchoTrainOnItsChannelOnly) {
    const std::vector<TrainCase> cases = {
        {"loop and reverb", 0, false,
         left_only({{10, 500}, {20, 250}, {30, 125}, {40, 62}, {50, 31}, {60, 15}, {70, 7},
                    {80, 3}, {90, 1}})},
        {"loop only", 1, false, left_only({{10, 500}})},
        {"reverb only", 2, true,
         left_only({{0, 1000}, {10, 500}, {20, 250}, {30, 125}, {40, 62}, {50, 31}, {60, 15},
                    {70, 7}, {80, 3}, {90, 1}})},
        {"unknown type", 3, false, left_only({})},
    };
    for (const TrainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest calls SetUp() once per test, so each case needs its own call, or it would start
        // from the echoes of the case before.
        SetUp();
        (c.seed_reverb ? reverb() : master())[0] = 1000;
        delay_line_channel(10, 0.5f, c.type, 0);
        EXPECT_EQ(reverb_copy(), c.expected);
        EXPECT_TRUE(engine().peak_stale);
    }
}

TEST_F(ReverbLines, RightChannelLineLeavesLeftAlone) {
    master()[1] = 1000;
    master()[0] = 777;
    delay_line_channel(10, 0.5f, 0, 1);
    for (int frame = 0; frame < kFrames; ++frame) {
        EXPECT_EQ(reverb()[2 * frame], 0) << frame;
        // For positive values a right shift equals repeated truncated halving: frame 40 expects
        // 1000 >> 4 = 62.
        const int32_t expected = frame > 0 && frame % 10 == 0 ? 1000 >> (frame / 10) : 0;
        EXPECT_EQ(reverb()[2 * frame + 1], expected) << frame;
    }
}

// 0.95f lies just below 0.95, so 100 times it is 94.9999988 and truncates to 94. A product rounded
// to single precision would become 95 and shift the values after it.
TEST_F(ReverbLines, OneFrameFeedbackSmoothsWithTruncatedSinglePrecisionGain) {
    reverb()[0] = 100;
    delay_line_execute(1, 0.95f, 2);
    const int32_t expected[] = {100, 94, 89, 84, 79, 75};
    for (int frame = 0; frame < 6; ++frame) EXPECT_EQ(reverb()[2 * frame], expected[frame]);
    for (int frame = 0; frame < kFrames; ++frame) EXPECT_EQ(reverb()[2 * frame + 1], 0);
}

// Type 1 reads the loop only, so there is one echo and no second at frame 60. Thirty frames on is
// entry 60 for the left and 61 for the right.
TEST_F(ReverbLines, BothChannelLineEchoesEachChannel) {
    master()[0] = 1000;
    master()[1] = -1000;
    delay_line_execute(30, 0.5f, 1);
    std::vector<int32_t> expected(kEntries, 0);
    expected[60] = 500;
    expected[61] = -500;
    EXPECT_EQ(reverb_copy(), expected);
}

// New values truncate toward zero, exactly as the extended-precision product and sum would,
// over the full int32 range and for gains that the integer formulation cannot hold.
TEST_F(ReverbLines, LineValuesEqualExtendedPrecisionTruncation) {
    const float gains[] = {0.95f, 0.05f, 0.052f, -0.4f, 1.0f, 3.0f, 1e-3f, 1e-30f, 0.0f};
    const int32_t sources[] = {std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<int32_t>::min() + 1, 123456789, -1000, -1, 7};
    const int32_t targets[] = {0, 1000, -1000, -123456789};
    for (float gain : gains) {
        for (int32_t source : sources) {
            for (int32_t target : targets) {
                const long double exact = static_cast<long double>(source) * gain + target;
                // Sums outside int32 are skipped, since converting them would be undefined.
                if (std::fabs(exact) > std::numeric_limits<int32_t>::max()) continue;
                SetUp();
                master()[0] = source;
                reverb()[2] = target;
                delay_line_execute(1, gain, 1);
                // Truncation applies to the sum, not to the product: source 7, gain 0.95f and
                // target -1000 give -993.35, hence -993, where truncating 6.65 first would give
                // -994.
                EXPECT_EQ(reverb()[2], static_cast<int32_t>(std::trunc(exact)))
                    << "gain " << gain << " source " << source << " target " << target;
            }
        }
    }
}

// Reference: the ascending in-place pass, one entry at a time, in long double.
void reference_pass(std::vector<int32_t>& r, const std::vector<int32_t>& m, int32_t delay,
                    float gain, int32_t type, int channel) {
    // Doubled in 64 bits, so that a large delay cannot overflow.
    const int64_t distance = 2 * int64_t{delay};
    // Ascending order matters: for types 0 and 2, r[i] may already hold an echo written earlier in
    // this pass, which is what makes the line recursive.
    for (int64_t i = 0; i + distance < static_cast<int64_t>(r.size()); ++i) {
        if (channel != 2 && i % 2 != channel) continue;
        const int32_t source = type == 0 ? m[i] + r[i] : type == 1 ? m[i] : r[i];
        r[i + distance] = static_cast<int32_t>(
            std::trunc(static_cast<long double>(source) * gain + r[i + distance]));
    }
}

TEST_F(ReverbLines, PassesMatchTheEntryByEntryRecursion) {
    std::mt19937 random(7);
    // With gain 0.41 the feedback stays below about 7.2 million, so the int32 sums of the
    // reference cannot overflow.
    std::uniform_int_distribution<int32_t> value(-3000000, 3000000);
    for (int32_t type : {0, 1, 2}) {
        for (int channel : {0, 1, 2}) {
            // From a line that adds each entry to itself (0), through one that depends on the
            // frame just written (1), to one where only frame 0 has a target (99).
            for (int32_t delay : {0, 1, 2, 3, 7, 33, 49, 99}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " channel " << channel
                                                << " delay " << delay);
                SetUp();
                std::vector<int32_t> m(kEntries), r(kEntries);
                for (int i = 0; i < kEntries; ++i) master()[i] = m[i] = value(random);
                for (int i = 0; i < kEntries; ++i) reverb()[i] = r[i] = value(random);
                reference_pass(r, m, delay, 0.41f, type, channel);
                if (channel == 2)
                    delay_line_execute(delay, 0.41f, type);
                else
                    delay_line_channel(delay, 0.41f, type, static_cast<int16_t>(channel));
                ASSERT_EQ(reverb_copy(), r);
            }
        }
    }
}

// The loop is filled with nonzero values and the reverb starts at zero, so a single stray write
// would show. The peak is still marked stale, even though nothing was added.
TEST_F(ReverbLines, PassesThatCannotReachATargetDoNothing) {
    struct Case {
        const char* name;
        int32_t delay;
        int32_t type;
        int16_t channel;  // 2: both channels
    };
    const Case cases[] = {
        {"delay of the whole loop", kFrames, 0, 2},
        {"delay of the whole loop, one channel", kFrames, 0, 0},
        {"delay beyond the loop", kFrames + 5, 1, 1},
        {"negative delay", -3, 0, 2},
        {"negative delay, one channel", -3, 0, 1},
        {"huge delay", std::numeric_limits<int32_t>::max(), 0, 2},
        {"unknown type", 5, -1, 2},
        {"unknown channel", 5, 0, 3},
        {"negative channel", 5, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (int i = 0; i < kEntries; ++i) master()[i] = 1000 + i;
        // Cleared first, so that the check below proves this very call set it.
        engine().peak_stale = false;
        if (c.channel == 2)
            delay_line_execute(c.delay, 0.5f, c.type);
        else
            delay_line_channel(c.delay, 0.5f, c.type, c.channel);
        EXPECT_EQ(reverb_copy(), std::vector<int32_t>(kEntries, 0));
        EXPECT_TRUE(engine().peak_stale);
    }
}

// With a delay of 99 only frame 0 has a target inside the loop: frame 99, entries 198 and 199.
TEST_F(ReverbLines, DelayJustBelowTheLoopEchoesFirstFrameIntoLast) {
    master()[0] = 1000;
    master()[1] = 2000;
    delay_line_execute(kFrames - 1, 0.5f, 0);
    EXPECT_EQ(reverb()[kEntries - 2], 500);
    EXPECT_EQ(reverb()[kEntries - 1], 1000);
}

// Uses no fixture, because the buffers must be absent; the calls must not allocate a reverb buffer
// either.
TEST(ReverbLinesWithoutBuffers, EveryExportIsHarmless) {
    free_buffers();
    delay_buffer_clear();
    delay_line_execute(1, 0.5f, 0);
    delay_line_channel(1, 0.5f, 0, 0);
    filter_execute(1.0f, 0.0f, 0.0f, 1);
    filter_execute(1.0f, 0.0f, 0.0f, 0);
    EXPECT_FALSE(engine().reverb_buffer);
}

// NaN needs its own case, as every ordered comparison with it is false: it must be stored as 0,
// while infinity becomes 1.
TEST(SetReverbamp, ClampsIntoZeroToOne) {
    const struct {
        float amp;
        float stored;
    } cases[] = {{1.5f, 1.0f},   {-1.0f, 0.0f}, {0.025f, 0.025f}, {1.0f, 1.0f},
                 {0.0f, 0.0f},  {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        engine().peak_stale = false;
        set_reverbamp(c.amp);
        EXPECT_EQ(engine().reverb_amp, c.stored) << c.amp;
        EXPECT_TRUE(engine().peak_stale);
    }
}

TEST_F(ReverbLines, ClearedReverbLeavesTheMasterAlone) {
    master()[40] = 3000;
    master()[41] = -2000;
    // The first line leaves 2849 at frame 22 and 2706 at frame 24; the smoothing line then carries
    // 2706 into frame 23 and lifts frame 24 to 5276, above the loop's own 3000.
    delay_line_execute(2, 0.95f, 0);
    delay_line_execute(1, 0.95f, 2);
    // The weight outlives a test in the shared engine, so it is set here for the reverb to count
    // fully in the peak.
    set_reverbamp(1.0f);
    ASSERT_GT(set_scale(), 3000);

    delay_buffer_clear();
    EXPECT_EQ(reverb_copy(), std::vector<int32_t>(kEntries, 0));
    EXPECT_EQ(set_scale(), 3000);
}

// The last argument picks the buffer: 0 the reverb, 1 the loop. Both start with equal contents, so
// one copy serves as the reference for both.
TEST_F(ReverbLines, FilterExecuteSmoothsTheChosenBuffer) {
    for (int i = 0; i < kEntries; ++i) master()[i] = reverb()[i] = i * (i % 3 == 0 ? -7 : 5);
    const std::vector<int32_t> before = reverb_copy();

    filter_execute(1.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(reverb_copy(), before);

    // (0, 1, 0) on the master copies frame 1 onward, per channel, up to the last frame.
    filter_execute(0.0f, 1.0f, 0.0f, 1);
    // The filter works in place, so each frame takes the value just written to the frame before
    // it. Frame 1 thus spreads through frame 98, as 10 on the left and -21 on the right, and the
    // last frame keeps its own values.
    for (int frame = 2; frame <= kFrames - 2; ++frame) {
        EXPECT_EQ(master()[2 * frame], before[2]) << frame;
        EXPECT_EQ(master()[2 * frame + 1], before[3]) << frame;
    }
    EXPECT_EQ(master()[kEntries - 2], before[kEntries - 2]);
    EXPECT_EQ(master()[kEntries - 1], before[kEntries - 1]);
    EXPECT_EQ(reverb_copy(), before);
}

// The second call tells the new flag from the old one: returning the previous value would give 1
// there.
TEST(ReverbOn, StoresAndReturnsTheFlag) {
    EXPECT_EQ(reverb_on(1), 1);
    EXPECT_EQ(engine().reverb_enabled, 1);
    EXPECT_EQ(reverb_on(0), 0);
    EXPECT_EQ(engine().reverb_enabled, 0);
}

}  // namespace
