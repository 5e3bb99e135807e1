// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Sample effects: the session's write-back, smoothing, distortion, fade, delay taps and pitch
// wobble, and the two effects that work on a caller's buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "EngineState.h"
#include "mixcore.h"

using mixcore::engine;

namespace {

using Values = std::vector<int16_t>;

// The length passed on is a count of values, not of frames. A failed ASSERT returns only from this
// helper, so the failure is recorded but the calling test runs on.
void open_session(const Values& samples, int16_t channels) {
    buffer_to_session(samples.data(), static_cast<int32_t>(samples.size()), channels);
    ASSERT_TRUE(engine().session_open);
}

// Returns a copy, so a result taken before session_dump or another effect keeps its values.
std::vector<int32_t> session() { return engine().session_buffer; }

// The session holds 32-bit entries, and vectors compare only with their own element type. The
// braces pick the iterator-range constructor, because iterators do not convert to int32_t.
std::vector<int32_t> widened(const Values& v) { return {v.begin(), v.end()}; }

// Ends any session a test left open.
class SampleEffects : public ::testing::Test {
protected:
    // A null output ends the session without writing samples anywhere. This also covers a test
    // that leaves early through a failed ASSERT.
    void TearDown() override { session_dump(nullptr); }
};

// Each value is scaled by about 29491 / peak and truncated toward zero. With peak 1000 the factor
// is about 29.49, so 3 gives 88.47 and is stored as 88. The peak is the largest magnitude over
// both channels: in the stereo case the right channel's 10 becomes 294 through the left channel's
// -1000. Silence has peak 0 and must come out as zeros.
TEST_F(SampleEffects, DumpNormalisesPeakTo29491AndClosesTheSession) {
    const struct {
        const char* name;
        Values samples;
        int16_t channels;
        Values expected;
    } cases[] = {
        {"mono", {1000, -500, 3, 0}, 1, {29491, -14745, 88, 0}},
        {"negative peak, stereo", {-1000, 10, 250, -20}, 2, {-29491, 294, 7372, -589}},
        {"already at 29491", {29491, -29491, 12345, -1}, 1, {29491, -29491, 12345, -1}},
        {"silent", {0, 0, 0, 0}, 2, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_session(c.samples, c.channels);
        // The filler differs from silence, so the silent case passes only if the dump really
        // writes its zeros.
        Values out(c.samples.size(), 12345);
        session_dump(out.data());
        EXPECT_EQ(out, c.expected);
        EXPECT_FALSE(engine().session_open);

        // The session is closed by now, so a second dump must leave the caller's buffer as it was.
        Values untouched(c.samples.size(), 77);
        session_dump(untouched.data());
        EXPECT_EQ(untouched, Values(c.samples.size(), 77));
    }
}

// Each new value is a times the old value plus b and c times the results one and two frames
// earlier in the same channel. The first two frames lack that history and stay, as does the last.
// With a = 0, b = 1 every filtered frame therefore repeats frame 1, and three frames leave nothing
// to change.
TEST_F(SampleEffects, FilterIsRecursiveAndKeepsFirstTwoAndLastFrames) {
    const struct {
        const char* name;
        Values samples;
        int16_t channels;
        float a, b, c;
        Values expected;
    } cases[] = {
        {"identity", {5, -9, 13, 17, -21, 25}, 1, 1, 0, 0, {5, -9, 13, 17, -21, 25}},
        {"copies the second value on", {5, 9, 13, 17, 21, 25}, 1, 0, 1, 0, {5, 9, 9, 9, 9, 25}},
        {"stereo copies the second frame on",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, 0, 1, 0,
         {1, 2, 3, 4, 3, 4, 3, 4, 3, 4, 11, 12}},
        // 0.5 x -100 + 0.25 x 50 = -37.5 -> -37; 0.5 x 100 + 0.25 x -37 + 0.25 x 50 = 53.25
        {"uses new values, truncates toward zero", {0, 0, 100, -100, 100, 7}, 1, 0.5f, 0.25f,
         0.25f, {0, 0, 50, -37, 53, 7}},
        {"too short to change", {1, 2, 3}, 1, 0, 1, 0, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_session(c.samples, c.channels);
        filter_session(c.a, c.b, c.c);
        EXPECT_EQ(session(), widened(c.expected));
        session_dump(nullptr);
    }
}

// A magnitude v becomes peak x (1 - (1 - v / peak)^p) with its sign kept, so the peak maps to
// itself and, for p above 1, quieter values rise.
TEST_F(SampleEffects, DistortionKeepsThePeakAndLiftsQuietValues) {
    const Values samples = {1000, 500, -500, -1000, 0, 250};
    open_session(samples, 1);
    session_distort(2.0f);
    // 1000 (1 - 0.5^2) = 750, 1000 (0.5^2 - 1) = -750, 1000 (1 - 0.75^2) = 437.5
    EXPECT_EQ(session(), (std::vector<int32_t>{1000, 750, -750, -1000, 0, 437}));
    session_dump(nullptr);

    // Exponent 1 is the identity apart from rounding, hence the tolerance of 1. The peak here is
    // negative and must still come back exactly.
    const Values varied = {-1000, 999, 1, -1, 333, -777, 500, 0};
    open_session(varied, 2);
    session_distort(1.0f);
    const std::vector<int32_t> after = session();
    for (size_t i = 0; i < varied.size(); ++i) EXPECT_NEAR(after[i], varied[i], 1) << i;
    EXPECT_EQ(after[0], -1000);
    session_dump(nullptr);

    // With peak 0 the ratio v / peak does not exist, so silence needs to stay silence.
    open_session({0, 0, 0}, 1);
    session_distort(2.0f);
    EXPECT_EQ(session(), (std::vector<int32_t>{0, 0, 0}));
}

// With n frames to fade, frame k of the tail is multiplied by ((n - 1 - k) / n)^2. For n = 4 the
// factors are 9/16, 4/16, 1/16 and 0, which turn 1600 into 900, 400, 100 and 0. A count beyond the
// session is cut to its length before the curve is formed, so ten frames asked of four give the
// same curve.
TEST_F(SampleEffects, TailFadeIsQuadraticToSilence) {
    const struct {
        const char* name;
        Values samples;
        int16_t channels;
        int32_t count;
        Values expected;
    } cases[] = {
        {"mono, four frames", {1600, 1600, 1600, 1600, 1600, 1600}, 1, 4,
         {1600, 1600, 900, 400, 100, 0}},
        {"stereo, four frames", {1600, -1600, 1600, -1600, 1600, -1600, 1600, -1600, 1600, -1600},
         2, 4, {1600, -1600, 900, -900, 400, -400, 100, -100, 0, 0}},
        {"longer than the session", {1600, 1600, 1600, 1600}, 1, 10, {900, 400, 100, 0}},
        {"zero frames", {1600, 1600}, 1, 0, {1600, 1600}},
        {"negative count", {1600, 1600}, 1, -3, {1600, 1600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_session(c.samples, c.channels);
        session_tail_fade(c.count);
        EXPECT_EQ(session(), widened(c.expected));
        session_dump(nullptr);
    }
}

// Depth 0 leaves a plain echo. The delay counts frames, so one stereo frame moves the sound by two
// values. The echo of 1000 at index 2 is not echoed again at index 4, because the tap reads the
// dry samples and not the session.
TEST_F(SampleEffects, UnmodulatedTapAddsTheDrySoundDelayedAndScaled) {
    const Values mono = {1000, -800, 0, 0, 0, 0, 0, 0};
    open_session(mono, 1);
    session_delay(mono.data(), 2, 0.5f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(session(), (std::vector<int32_t>{1000, -800, 500, -400, 0, 0, 0, 0}));
    session_dump(nullptr);

    const Values stereo = {1000, -2000, 0, 0, 0, 0, 0, 0};
    open_session(stereo, 2);
    session_delay(stereo.data(), 1, 0.25f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(session(), (std::vector<int32_t>{1000, -2000, 250, -500, 0, 0, 0, 0}));
}

TEST_F(SampleEffects, TapWithGainZeroChangesNothing) {
    Values samples(200);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 37 % 501 - 250);
    for (int16_t channels : {1, 2}) {
        open_session(samples, channels);
        // Rate and depth give moving offsets here, so the tap does run through its modulated
        // reads, and only the gain keeps it from changing the sum.
        session_delay(samples.data(), 3, 0.0f, 2205.0f, 4.0f, 0.3f);
        EXPECT_EQ(session(), widened(samples)) << channels;
        session_dump(nullptr);
    }
}

// The table holds depth times a sine, less the sine's value at the starting phase. Subtracting it
// makes any phase begin without a jump.
TEST_F(SampleEffects, OffsetTableStartsAtZeroAndRepeatsEachPeriod) {
    const Values samples(300, 100);
    for (float depth : {1.0f, 7.5f}) {
        for (float phase : {0.0f, 0.1f, 0.25f, 0.5f, 0.77f, -0.3f, 2.6f}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " phase " << phase);
            open_session(samples, 1);
            session_modulate(2205.0f, depth, phase);  // a period of 20 frames
            const std::vector<float>& table = engine().lfo_table;
            // Leaves room for single-precision rounding in the subtraction, in proportion to the
            // depth.
            EXPECT_LE(std::fabs(table[0]), depth * 0x1p-23f);
            // Exact equality is meant: a later period may not drift from the first by even a
            // rounding step.
            for (size_t j = 20; j < table.size(); ++j) ASSERT_EQ(table[j], table[j - 20]) << j;
            float swing = 0;
            for (float t : table) swing = std::fmax(swing, std::fabs(t));
            // Keeps an all-zero table from passing the two checks above.
            EXPECT_GT(swing, depth * 0.5f);
            session_dump(nullptr);
        }
    }
}

TEST_F(SampleEffects, RatesWithoutAWholePeriodMeanNoModulation) {
    Values ramp(50);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(100 * i);
    // Zero and negative rates have no usable period, 1e6 gives 44100 / 1e6, less than one frame,
    // and NaN fails every ordered comparison.
    for (float rate : {0.0f, -5.0f, 1e6f, NAN}) {
        open_session(ramp, 1);
        session_modulate(rate, 3.0f, 0.2f);
        EXPECT_EQ(session(), widened(ramp)) << rate;
        for (float t : engine().lfo_table) ASSERT_EQ(t, 0.0f);
        session_dump(nullptr);
    }
}

// On a ramp, a frame read at offset t holds about 100 (i + t): the wobble and the tap must
// follow the offset table in the right direction, per channel.
TEST_F(SampleEffects, WobbleAndTapFollowTheOffsets) {
    // The left channel reaches 100 x 299 = 29900, which fits int16_t; beyond 328 frames the ramp
    // would overflow.
    constexpr int kFrames = 300;
    Values ramp(2 * kFrames);
    for (int i = 0; i < kFrames; ++i) {
        ramp[2 * i] = static_cast<int16_t>(100 * i);
        ramp[2 * i + 1] = static_cast<int16_t>(-50 * i);
    }
    open_session(ramp, 2);
    session_modulate(441.0f, 3.0f, 0.25f);  // offsets 3 (cos - 1): between -6 and 0
    // A copy, because the offsets are needed again for the tap below, which uses the same rate,
    // depth and phase in a session of its own.
    const std::vector<float> table = engine().lfo_table;
    std::vector<int32_t> wobbled = session();
    // The offsets point back to frames the pass has already gone by, so these values hold only if
    // the wobble reads the samples as they were before it.
    for (int i = 1; i < kFrames; ++i) {
        const double at = i + double{table[i]};
        ASSERT_NEAR(wobbled[2 * i], 100 * at, 2) << i;
        ASSERT_NEAR(wobbled[2 * i + 1], -50 * at, 2) << i;
    }
    // Half a period in, the offset is 3 (-1 - 1) = -6. A flat table would satisfy the loop above
    // but not this.
    EXPECT_LT(table[50], -5.9f);
    session_dump(nullptr);

    const Values silence(2 * kFrames, 0);
    // A silent session leaves the tap alone in the result.
    open_session(silence, 2);
    session_delay(ramp.data(), 10, 1.0f, 441.0f, 3.0f, 0.25f);
    const std::vector<int32_t> tapped = session();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(tapped[2 * i], 0);
    for (int i = 1; i + 10 < kFrames; ++i) {
        // The table is indexed by the dry sound's frame, not the session's: output frame 60 uses
        // table[50], about -6, and holds about 100 x 44 = 4400.
        const double at = i + double{table[i]};
        ASSERT_NEAR(tapped[2 * (10 + i)], 100 * at, 2) << i;
        ASSERT_NEAR(tapped[2 * (10 + i) + 1], -50 * at, 2) << i;
    }
}

// Offsets that run ahead stop the pass before a tap would read more than one frame past the
// end; the frames after it keep their values and nothing outside the sample is touched.
TEST_F(SampleEffects, OffsetsRunningPastTheEndStopThePass) {
    constexpr int kFrames = 40;
    Values ramp(kFrames);
    for (int i = 0; i < kFrames; ++i) ramp[i] = static_cast<int16_t>(100 * i);
    open_session(ramp, 1);
    session_modulate(689.0625f, 30.0f, 0.75f);  // a period of 64 frames; offsets 0 up to ~53
    const std::vector<float>& table = engine().lfo_table;
    const std::vector<int32_t> after = session();
    // Walks back to the first frame i with i + floor(offset) at or past the end. Frame 14 has an
    // offset of about 24.15 and reads from frame 38, while frame 15 has about 27.06 and would read
    // from 42, so the pass stops at 15.
    int first_kept = kFrames;
    while (first_kept > 0 && std::floor(table[first_kept - 1]) + first_kept > kFrames) --first_kept;
    // The boundary has to lie inside the sample, or the checks on either side of it would test
    // nothing.
    ASSERT_GT(first_kept, 5);
    ASSERT_LT(first_kept, kFrames);
    for (int i = first_kept; i < kFrames; ++i) EXPECT_EQ(after[i], ramp[i]) << i;
    // The last frame before the boundary must have changed, which shows that the pass did not stop
    // early.
    EXPECT_NE(after[first_kept - 1], ramp[first_kept - 1]);

    // A tap that starts late and reads ahead stays inside the dry sample as well.
    session_delay(ramp.data(), 30, 1.0f, 689.0625f, 30.0f, 0.75f);
}

TEST_F(SampleEffects, WithoutASessionEffectsDoNothing) {
    session_dump(nullptr);
    const Values samples = {1, 2, 3, 4};
    session_distort(2.0f);
    filter_session(0, 1, 0);
    session_delay(samples.data(), 1, 0.5f, 1.0f, 1.0f, 0.0f);
    session_modulate(1.0f, 1.0f, 0.0f);
    session_tail_fade(2);
    Values out = {9, 9};
    session_dump(out.data());
    EXPECT_EQ(out, (Values{9, 9}));
    EXPECT_FALSE(engine().session_open);
}

TEST_F(SampleEffects, UnusableSampleLeavesNoSession) {
    const Values samples = {1, 2, 3, 4};
    for (int16_t channels : {0, 3, -1}) {
        // A valid session is opened first, so the rejected call has to close it and not merely
        // refuse to open another.
        open_session(samples, 1);
        buffer_to_session(samples.data(), 4, channels);
        EXPECT_FALSE(engine().session_open) << channels;
    }
    buffer_to_session(nullptr, 4, 1);
    EXPECT_FALSE(engine().session_open);
    buffer_to_session(samples.data(), -4, 1);
    EXPECT_FALSE(engine().session_open);
}

// The magnitude of -32768 does not fit int16_t, so the peak needs a wider type. The 32767 entry
// comes to 32768 (1 - (1 / 32768)^2), just under 32768, and truncates back to 32767.
TEST(DistortBuffer, UsesTheBufferPeakWithoutNarrowingIt) {
    Values values = {-32768, 16384, -16384, 0, 8192, 32767};
    distort_buffer(values.data(), static_cast<int32_t>(values.size()), 2.0f);
    // Peak 32768: 32768 (1 - 0.5^2) = 24576, 32768 (1 - 0.75^2) = 14336.
    EXPECT_EQ(values, (Values{-32768, 24576, -24576, 0, 14336, 32767}));

    const Values varied = {-1000, 999, 1, -1, 333, -777};
    Values same = varied;
    distort_buffer(same.data(), static_cast<int32_t>(same.size()), 1.0f);
    for (size_t i = 0; i < varied.size(); ++i) EXPECT_NEAR(same[i], varied[i], 1) << i;
    EXPECT_EQ(same[0], -1000);

    Values silent = {0, 0, 0};
    distort_buffer(silent.data(), 3, 2.0f);
    EXPECT_EQ(silent, (Values{0, 0, 0}));
}

// No channel count is passed: the 12 values are taken as 6 interleaved stereo frames, and frames 2
// to 4 are rewritten by the recursion the session filter uses.
TEST(FilterBuffer, SmoothsStereoFramesTwoToSecondLast) {
    std::vector<int32_t> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    filter_buffer(values.data(), 12, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3, 4, 3, 4, 3, 4, 3, 4, 11, 12}));

    // Six values are three frames, all of them among the first two and the last, so none is
    // filtered.
    std::vector<int32_t> short_buffer = {1, 2, 3, 4, 5, 6};
    filter_buffer(short_buffer.data(), 6, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(short_buffer, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
