// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Numerics.h"

#include <cmath>
#include <limits>

#include "ModelErrors.h"

namespace tabulon {

// Converts and limits numbers under two policies: rounding and multiplication throw OverflowError
// when the result does not fit, while the clamps quietly substitute a limit. Products are formed
// in a type twice as wide, so they cannot wrap before they are checked.
int32_t roundHalfEven(double x) {
    if (!std::isfinite(x)) throw OverflowError("overflow: value is not a finite number");
    double lower = std::floor(x);
    double fraction = x - lower;  // exact for every double
    double r;
    if (fraction < 0.5) {
        r = lower;
    } else if (fraction > 0.5) {
        r = lower + 1.0;
    } else {
        // A tie goes to the even neighbour, below zero too: for -2.5 lower is -3, which is odd, so
        // the result is -2.
        r = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    }
    // Tested after rounding, because 2147483647.5 rounds up to 2147483648, just past the limit.
    if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
        throw OverflowError("overflow: value does not fit 32 bits");
    return int32_t(r);
}

int16_t checkedMul16(int16_t a, int16_t b) {
    int32_t p = int32_t(a) * int32_t(b);
    if (p < std::numeric_limits<int16_t>::min() || p > std::numeric_limits<int16_t>::max())
        throw OverflowError("overflow: product does not fit 16 bits");
    return int16_t(p);
}

int32_t checkedMul32(int32_t a, int32_t b) {
    int64_t p = int64_t(a) * int64_t(b);
    if (p < std::numeric_limits<int32_t>::min() || p > std::numeric_limits<int32_t>::max())
        throw OverflowError("overflow: product does not fit 32 bits");
    return int32_t(p);
}

float clampVolume(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // also not a number
    return v > 1.0f ? 1.0f : v;
}

float clampPan(float p) {
    if (!(p >= -1.0f)) return -1.0f;
    return p > 1.0f ? 1.0f : p;
}

}  // namespace tabulon
