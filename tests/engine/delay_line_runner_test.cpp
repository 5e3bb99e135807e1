// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A list of delay lines built in one pass equals the same lines run one by one, bit for bit:
// every type, channel, delay and gain, values over the whole int32 range, loops that end
// inside a block, streams fed in pieces, and the output peak found on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "DelayLineRunner.h"
#include "EchoSpan.h"
#include "EngineState.h"
#include "mixcore.h"
#include "preset_lines.h"

using mixcore::DelayLineRunner;
using mixcore::engine;

namespace {

std::vector<int32_t> random_values(std::mt19937& random, size_t n, int32_t limit) {
    std::uniform_int_distribution<int32_t> value(-limit, limit);
    std::vector<int32_t> values(n);
    for (int32_t& v : values) v = value(random);
    return values;
}

class DelayLineBuild : public ::testing::Test {
protected:
    void TearDown() override {
        set_seamless_loop(0);
        free_buffers();
    }

    // A loop of `frames` frames with the given master values, R as given (empty: 0).
    void load(int32_t frames, const std::vector<int32_t>& master, const std::vector<int32_t>& reverb = {}) {
        free_buffers();
        ASSERT_EQ(alloc_buffers(frames, 100), 0);
        std::copy(master.begin(), master.end(), engine().master_buffer.get());
        if (!reverb.empty()) std::copy(reverb.begin(), reverb.end(), engine().reverb_buffer.get());
    }

    // Read as the program reads it: a seamless build's second turn is copied out first.
    std::vector<int32_t> reverb() const {
        std::vector<int32_t> out(size_t(engine().loop_length));
        copy_reverb_buffer(out.data(), int32_t(out.size()));
        return out;
    }

    // The reverb that the lines make one by one, each a pass of its own.
    std::vector<int32_t> separately(const Lines& lines) {
        delay_buffer_clear();
        for (const mixcore_delay_line& line : lines) {
            if (line.channel == 2) delay_line_execute(line.delay, line.gain, line.type);
            else delay_line_channel(line.delay, line.gain, line.type, line.channel);
        }
        return reverb();
    }

    std::vector<int32_t> together(const Lines& lines) {
        std::fill_n(engine().reverb_buffer.get(), engine().loop_length, 12345);  // overwritten
        delay_lines_build(lines.data(), int32_t(lines.size()));
        return reverb();
    }
};

TEST_F(DelayLineBuild, EqualsTheLinesRunOneByOne) {
    struct Case {
        const char* name;
        int32_t frames;
        int32_t limit;  // master values lie in -limit .. limit
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"largest preset, loop ending inside a block", 40001, 30'000'000, kMultipleDelay},
        {"largest preset, full-range values that wrap", 40001, std::numeric_limits<int32_t>::max(), kMultipleDelay},
        {"every type on every channel", 5000, 2'000'000,
         {{300, 0.5f, 0, 0}, {301, 0.5f, 1, 1}, {302, 0.5f, 2, 2}, {7, 0.3f, 2, 0}, {2, 0.7f, 0, 1},
          {0, 0.25f, 0, 2}, {0, 0.6f, 2, 1}, {1, 0.9f, 0, 0}, {1, 0.8f, 1, 2}, {1, 0.95f, 2, 1}}},
        {"gains without an exact integer form, and negative and integer gains", 3000, 1'000'000,
         {{100, 1e-30f, 0, 2}, {50, 3.0f, 0, 0}, {60, -0.4f, 0, 1}, {70, 1.0f, 2, 2}, {9, 1e-9f, 2, 2},
          {80, std::numeric_limits<float>::quiet_NaN(), 0, 2}, {1, -0.95f, 0, 2}}},
        {"lines that do nothing", 3000, 1'000'000,
         {{-1, 0.5f, 0, 2}, {10, 0.5f, 3, 2}, {10, 0.5f, 0, 3}, {10, 0.5f, 0, -1}, {1500, 0.5f, 0, 2},
          {1499, 0.5f, 0, 0}, {1499, 0.5f, 1, 2}, {4000, 0.5f, 1, 1}}},
        {"delays around the block length", 9000, 1'000'000,
         {{2047, 0.4f, 0, 0}, {2048, 0.4f, 0, 1}, {2049, 0.4f, 0, 2}, {4100, 0.3f, 2, 2}}},
        {"a loop shorter than a delay", 3, 1000, {{1, 0.5f, 0, 2}, {2, 0.5f, 0, 2}, {5, 0.5f, 0, 2}}},
        {"no lines", 1000, 1000, {}},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.frames, random_values(random, 2 * size_t(c.frames), c.limit));
        const std::vector<int32_t> expected = separately(c.lines);
        EXPECT_EQ(together(c.lines), expected);
    }
}

TEST_F(DelayLineBuild, RandomListsEqualTheLinesRunOneByOne) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> type(0, 2), channel(0, 2), count(1, 6);
    std::uniform_int_distribution<int32_t> delay(0, 2600);
    std::uniform_real_distribution<float> gain(-0.99f, 0.99f);
    load(5003, random_values(random, 2 * 5003, 50'000'000));
    for (int round = 0; round < 40; ++round) {
        Lines lines(size_t(count(random)));
        for (mixcore_delay_line& line : lines)
            line = {round % 4 == 0 ? delay(random) % 3 : delay(random), gain(random), type(random),
                    int16_t(channel(random))};
        SCOPED_TRACE(round);
        const std::vector<int32_t> expected = separately(lines);
        ASSERT_EQ(together(lines), expected);
    }
}

// The stream may come in pieces of any size and start from a reverb that is not empty.
TEST_F(DelayLineBuild, StreamInPiecesFromAFilledReverbEqualsTheLines) {
    std::mt19937 random(3);
    const int32_t frames = 7001;
    const std::vector<int32_t> master = random_values(random, 2 * frames, 40'000'000);
    const std::vector<int32_t> start = random_values(random, 2 * frames, 40'000'000);
    load(frames, master, start);
    for (const mixcore_delay_line& line : kMultipleDelay) {
        if (line.channel == 2) delay_line_execute(line.delay / 4, line.gain, line.type);
        else delay_line_channel(line.delay / 4, line.gain, line.type, line.channel);
    }
    const std::vector<int32_t> expected = reverb();

    Lines lines = kMultipleDelay;
    for (mixcore_delay_line& line : lines) line.delay /= 4;
    DelayLineRunner runner(lines.data(), int32_t(lines.size()));
    std::vector<int32_t> out(start.size());
    const int64_t pieces[] = {1, 2, 999, 2048, 3000, 1, 950};
    int64_t at = 0;
    for (int64_t n : pieces) {
        runner.advance(master.data() + 2 * at, start.data() + 2 * at, out.data() + 2 * at, n);
        at += n;
        EXPECT_EQ(runner.position(), at);
    }
    ASSERT_EQ(at, frames);
    EXPECT_EQ(out, expected);
}

// A seamless loop's lines run over two turns of the loop: built together, they give the same
// circular reverb as the separate passes, leave the same turns behind for a line run after
// them, and find the peak of the circular mix.
TEST_F(DelayLineBuild, SeamlessBuildEqualsTheLinesRunOneByOneOverTwoTurns) {
    struct Case {
        const char* name;
        int32_t frames;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"largest preset, loop ending inside a block", 20001, kMultipleDelay},
        {"delays beyond one turn, and beyond two", 3001,
         {{2500, 0.5f, 0, 2}, {3000, 0.4f, 1, 0}, {4000, 0.3f, 0, 1}, {6001, 0.5f, 0, 2}, {6002, 0.5f, 0, 2}, {1, 0.9f, 2, 2}}},
        {"no lines", 1000, {}},
    };
    const mixcore_delay_line after = {700, 0.3f, 0, 2};
    std::mt19937 random(13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.frames, random_values(random, 2 * size_t(c.frames), 30'000'000));
        set_seamless_loop(1);
        set_reverbamp(0.025f);
        const std::vector<int32_t> expected = separately(c.lines);
        delay_line_execute(after.delay, after.gain, after.type);
        const std::vector<int32_t> expected_after = reverb();

        const std::vector<int32_t> built = together(c.lines);
        EXPECT_EQ(built, expected);
        EXPECT_FALSE(engine().peak_stale);
        const int32_t found = engine().cached_peak;
        engine().peak_stale = true;
        EXPECT_EQ(set_scale(), found);
        delay_line_execute(after.delay, after.gain, after.type);
        EXPECT_EQ(reverb(), expected_after);
        set_seamless_loop(0);
    }
}

TEST_F(DelayLineBuild, FindsThePeakOfTheNewMix) {
    std::mt19937 random(5);
    load(30000, random_values(random, 60000, 100'000'000));
    engine().master_buffer[2 * 20000 + 1] = -2'000'000'000;
    set_reverbamp(0.025f);
    together(kMultipleDelay);
    EXPECT_FALSE(engine().peak_stale);
    const int32_t found = engine().cached_peak;
    engine().peak_stale = true;
    EXPECT_EQ(set_scale(), found);
}

TEST_F(DelayLineBuild, NothingWithoutBuffers) {
    free_buffers();
    delay_lines_build(kMultipleDelay.data(), int32_t(kMultipleDelay.size()));
    delay_lines_build(nullptr, 3);
    EXPECT_TRUE(engine().peak_stale);
}

// The eight-at-a-time span against the exact integer form, at the edges of the int32 range
// and of the gains it takes.
TEST(EchoSpan, WideValuesEqualExactGain) {
    const float gains[] = {0.95f, 0.5f, -0.5f, 0.05f, 0x1p-31f, -0x1.fffffep-1f, 0x1.fffffep-1f, 0.4f};
    const int32_t edges[] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::min() + 1, -1, 0, 1, 3, -3, 1 << 30, -(1 << 30)};
    std::vector<int32_t> source, target;
    for (int32_t s : edges)
        for (int32_t t : edges) {
            source.push_back(s);
            target.push_back(t);
        }
    std::mt19937 random(9);
    const std::vector<int32_t> more = random_values(random, 2000, std::numeric_limits<int32_t>::max());
    source.insert(source.end(), more.begin(), more.begin() + 1000);
    target.insert(target.end(), more.begin() + 1000, more.end());
    const std::vector<int32_t> master(source.rbegin(), source.rend());

    for (float g : gains) {
        SCOPED_TRACE(g);
        const auto gain = mixcore::effects::exact_gain(g);
        ASSERT_TRUE(gain);
        std::vector<int32_t> stage = target, written(source.size());
        mixcore::echo_span<0>(source.data(), master.data(), stage.data(), written.data(), int64_t(source.size()), *gain);
        for (size_t i = 0; i < source.size(); ++i) {
            const int32_t expected = gain->apply(source[i], target[i]);
            ASSERT_EQ(stage[i], expected) << source[i] << " " << target[i];
            ASSERT_EQ(written[i], int32_t(uint32_t(master[i]) + uint32_t(expected)));
        }
    }
}

}  // namespace
