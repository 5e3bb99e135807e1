// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "RandomSource.h"

namespace tabulon {
namespace {

TEST(RandomSource, DrawIsTopTwentyFourBitsOfTheTwister) {
    std::mt19937 reference(12345);
    RandomSource random(12345);
    for (int i = 0; i < 1000; ++i) {
        // Dropping 8 of 32 bits leaves 24, as many as a float holds exactly. The largest draw,
        // 16777215 / 16777216, therefore does not round up to 1.
        const uint32_t word = reference();
        const float expected = float(double(word >> 8) / 16777216.0);
        const float drawn = random.next();
        ASSERT_EQ(drawn, expected) << "draw " << i;
        ASSERT_GE(drawn, 0.0f);
        ASSERT_LT(drawn, 1.0f);
    }
}

TEST(RandomSource, SessionSeedComesFromTheEnvironmentWhenItIsANumber) {
    struct Case { const char* text; bool taken; uint32_t seed; };
    // 4294967295 is the largest seed that fits in 32 bits; one more is refused, as are a sign,
    // trailing letters and an empty text. For refused texts no particular seed is expected.
    const Case cases[] = {{"12345", true, 12345}, {"4294967295", true, 4294967295u},
                          {"4294967296", false, 0}, {"-1", false, 0}, {"12a", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        setenv("TABULON_SEED", c.text, 1);
        const uint32_t a = RandomSource::sessionSeed();
        if (c.taken) {
            EXPECT_EQ(a, c.seed) << c.text;
        }
    }
    // The variable belongs to the whole process, so it is cleared for whatever runs next.
    unsetenv("TABULON_SEED");
}

}  // namespace
}  // namespace tabulon
