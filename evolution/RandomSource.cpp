// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RandomSource.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace tabulon {

// Picks the session's seed from the environment if the text there is a plain decimal number in
// range, and from the clock otherwise.
uint32_t RandomSource::sessionSeed() {
    if (const char* text = std::getenv("TABULON_SEED")) {
        const std::string s(text);
        // Ten digits at most keeps stoull from throwing on overflow; 4294967296 passes here but
        // fails the 32-bit test below and falls back to the clock.
        if (!s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string::npos) {
            const unsigned long long v = std::stoull(s);
            if (v <= 0xFFFFFFFFull) return uint32_t(v);
        }
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    // Folds the upper half into the lower, so both halves of the count affect the seed.
    return uint32_t(uint64_t(ticks) ^ (uint64_t(ticks) >> 32));
}

}  // namespace tabulon
