// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CircularResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace mixcore {
namespace {

size_t loudestFrame(const std::vector<float>& frames, int channel) {
    size_t best = 0;
    for (size_t i = 0; i < frames.size() / 2; ++i)
        if (std::fabs(frames[2 * i + channel]) > std::fabs(frames[2 * best + channel])) best = i;
    return best;
}

// A click stays where its time puts it, even next to the join: the converter sees the
// loop's end before its start and its delay is taken out.
TEST(CircularResampler, ClickKeepsItsTimeAtEveryRate) {
    const size_t frames = 4410;
    for (const double rate : {48000.0, 96000.0, 32000.0}) {
        for (const size_t click : {size_t(0), size_t(1000), frames - 3}) {
            std::vector<float> loop(frames * 2, 0.0f);
            loop[2 * click] = 0.5f;
            loop[2 * ((click + 100) % frames) + 1] = -0.5f;
            const std::vector<float> out = resampleLoop(loop, 2, 44100.0, rate);
            ASSERT_EQ(out.size() / 2, size_t(std::llround(frames * rate / 44100.0)));
            const double expected = double(click) * rate / 44100.0;
            EXPECT_LE(std::fabs(double(loudestFrame(out, 0)) - expected), 1.0) << rate << " " << click;
            const double right = double((click + 100) % frames) * rate / 44100.0;
            EXPECT_LE(std::fabs(double(loudestFrame(out, 1)) - right), 1.0) << rate << " " << click;
        }
    }
}

// A tone that fits the loop a whole number of times comes back without a step at the join.
TEST(CircularResampler, JoinStaysSeamless) {
    const size_t frames = 4410;
    std::vector<float> loop(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        loop[2 * i] = loop[2 * i + 1] = float(0.5 * std::sin(2.0 * M_PI * 10.0 * double(i) / double(frames)));
    const std::vector<float> out = resampleLoop(loop, 2, 44100.0, 48000.0);
    const size_t n = out.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const double expected = 0.5 * std::sin(2.0 * M_PI * 10.0 * double(i) / double(n));
        ASSERT_NEAR(out[2 * i], expected, 2e-3) << i;
    }
}

TEST(CircularResampler, SameRateIsTheSource) {
    const std::vector<float> loop = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(resampleLoop(loop, 2, 44100.0, 44100.0), loop);
}

}  // namespace
}  // namespace mixcore
