// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The steady level's limiter gains are worked out a block of frames at a time; they must be
// exactly the gains of the frame-by-frame rule: each frame past the ceiling holds its gain
// over the 66 frames before it, round the loop; the gain rises back by at most 1/4410 a frame
// (twice round, so the start follows the end); each gain is the mean of the 66 held gains up
// to its frame, added in order from the frame back. Loops shorter than the look-ahead, loops
// around a block's size and loud frames at the loop's ends are where a blocked sum can slip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "MixFactors.h"
#include "SinglePrecision.h"
#include "SteadyLevel.h"
#include "mixcore.h"

namespace {

constexpr double kCeiling = 29204.0;
constexpr int64_t kLookAhead = 66;

int64_t wrap(int64_t f, int64_t n) { return (f % n + n) % n; }

std::vector<float> frame_by_frame(const std::vector<int32_t>& master, const std::vector<int32_t>& reverb,
                                  double amp, double scale) {
    const int64_t frames = int64_t(master.size()) / 2;
    std::vector<double> held(size_t(frames), 1.0);
    bool any = false;
    for (int64_t f = 0; f < frames; ++f) {
        const double left = std::fabs(double(master[2 * f]) + double(reverb[2 * f]) * amp);
        const double right = std::fabs(double(master[2 * f + 1]) + double(reverb[2 * f + 1]) * amp);
        const double level = std::max(left, right) * scale;
        if (!(level > kCeiling)) continue;
        any = true;
        for (int64_t k = 0; k < kLookAhead; ++k) {
            double& h = held[size_t(wrap(f - k, frames))];
            h = std::min(h, kCeiling / level);
        }
    }
    if (!any) return {};
    double released = 1.0;
    for (int turn = 0; turn < 2; ++turn)
        for (int64_t f = 0; f < frames; ++f) {
            released = std::min(held[size_t(f)], released + 1.0 / 4410.0);
            if (turn == 1) held[size_t(f)] = released;
        }
    std::vector<float> gains(static_cast<size_t>(frames));
    for (int64_t f = 0; f < frames; ++f) {
        double sum = 0.0;
        for (int64_t k = 0; k < kLookAhead; ++k) sum += held[size_t(wrap(f - k, frames))];
        gains[size_t(f)] = mixcore::to_single(sum / double(kLookAhead));
    }
    return gains;
}

struct LoopCase {
    int32_t frames;
    std::vector<int32_t> loud_at;  // frames with a loud hit (plus random quieter ones)
};

TEST(LimiterGains, BlockedGainsEqualTheFrameByFrameRule) {
    const LoopCase cases[] = {
        {40, {0, 39}},                  // shorter than the look-ahead: a frame holds round it twice
        {66, {65}},                     //
        {2047, {0, 2046}},              // around the block's size
        {2048, {2047, 30}},             //
        {2049, {2048, 1000}},           //
        {9000, {0, 4096, 8999, 8970}},  // hits at the ends and across blocks
    };
    std::mt19937 random(5);
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.frames);
        ASSERT_EQ(alloc_buffers(c.frames, c.frames), 0);
        std::vector<int16_t> hit(2 * size_t(c.frames), 0);
        for (auto& v : hit) v = int16_t(int(random() % 16000) - 8000);
        for (int32_t at : c.loud_at) {
            hit[2 * size_t(at)] = 32000;
            hit[2 * size_t(at) + 1] = int16_t(-31000 + int(random() % 2000));
        }
        paste_buffer(hit.data(), int32_t(hit.size()), 0, 2, 1.0f, 0.0f, 1.0f);
        set_reverbamp(0.5f);
        set_level_reference(9000);
        set_scale();

        std::vector<int32_t> master(2 * size_t(c.frames)), reverb(2 * size_t(c.frames));
        copy_master_buffer(master.data(), int32_t(master.size()));
        copy_reverb_buffer(reverb.data(), int32_t(reverb.size()));
        const std::vector<float> expected =
            frame_by_frame(master, reverb, double(current_reverb_amp()), double(current_output_scale()));
        ASSERT_FALSE(expected.empty()) << "the case never reaches the ceiling";
        std::vector<float> gains(size_t(copy_limiter_gains(nullptr, 0)));
        copy_limiter_gains(gains.data(), int32_t(gains.size()));
        EXPECT_EQ(gains, expected);
        free_buffers();
    }
}

}  // namespace
