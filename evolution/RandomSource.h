// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's one random generator: a 32-bit Mersenne Twister seeded once per session,
// from the clock or from TABULON_SEED, so that a session can be replayed. Each draw is a
// 32-bit float in [0, 1): the next output shifted right by 8 bits, times 2^-24.
#pragma once

#include <cstdint>
#include <random>

namespace tabulon {

class RandomSource {
public:
    explicit RandomSource(uint32_t seed) : seed_(seed), engine_(seed) {}

    uint32_t seed() const { return seed_; }
    float next() { return float(engine_() >> 8) * 0x1.0p-24f; }

    // The seed a session uses: TABULON_SEED when it holds a decimal unsigned 32-bit
    // number, otherwise one taken from the clock.
    static uint32_t sessionSeed();

private:
    uint32_t seed_;
    std::mt19937 engine_;
};

}  // namespace tabulon
