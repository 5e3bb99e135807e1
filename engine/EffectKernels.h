// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Arithmetic shared by the sample effects and the reverb: float-to-integer truncation that
// never invokes undefined behaviour, the exact integer form of trunc(source x gain + target),
// the recursive smoothing filter and the distortion curve.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace mixcore::effects {

// Truncates toward zero. Values beyond the 64-bit range are first reduced modulo 2^32 (the
// low 32 bits are all any caller keeps); NaN and infinities give 0.
inline int64_t truncate_toward_zero(long double x) {
    if (std::isnan(x) || std::isinf(x)) return 0;
    if (!(std::fabs(x) < 0x1p63L)) x = std::fmod(x, 0x1p32L);
    return static_cast<int64_t>(x);
}

// Truncated and kept to its low 32 bits, as the engine's int32 buffers hold it.
inline int32_t truncate_to_int32(long double x) {
    return static_cast<int32_t>(static_cast<uint32_t>(truncate_toward_zero(x)));
}

// trunc(source x g + target) for int32 source and target and a float gain g, defined in
// extended precision (a delay line's new value, or a mixed value of master and reverb). For a
// gain g = m / 2^k with integer m, |m| < 2^24 (or |m| < 2^31 when k = 0) and 0 <= k <= 31,
// the exact value is N / 2^k with the integer N = source x m + target x 2^k, and
// |N| <= 2^31 x 2^24 + 2^31 x 2^31 < 2^63 (k = 0: 2^31 x 2^31 + 2^31 < 2^63). Such a value
// is representable in long double's 64-bit significand, and so is the product source x g,
// so long double forms it without rounding and truncates exactly the value that this
// integer arithmetic yields. Every gain of a preset line (0.05 .. 0.95) qualifies.
struct ExactGain {
    int64_t multiplier;
    int shift;

    // With P = source x m, the value is target + P / 2^k, whose floor S is target + (P >> k)
    // (an arithmetic shift floors). It is an integer when P's low k bits are 0; otherwise
    // truncation toward zero is the floor for positive values and S + 1 for negative ones.
    int32_t apply(int32_t source, int32_t target) const {
        const int64_t product = int64_t{source} * multiplier;
        const int64_t floor = int64_t{target} + (product >> shift);
        // Without branches: the signs and fractions of audio follow no pattern to predict.
        const int64_t fraction = (product & ((int64_t{1} << shift) - 1)) != 0;
        const int64_t negative = static_cast<int64_t>(static_cast<uint64_t>(floor) >> 63);
        return static_cast<int32_t>(floor + (fraction & negative));
    }

    // Whether the eight-at-a-time kernels take this gain: |m| < 2^k with 1 <= k <= 31, so each
    // floor quotient fits 32 bits, and m odd (as exact_gain leaves it), so a product is whole
    // exactly when the source's low k bits are 0.
    bool fits_wide() const {
        const int64_t limit = shift >= 1 && shift <= 31 ? int64_t{1} << shift : 0;
        return (multiplier & 1) != 0 && multiplier < limit && -multiplier < limit;
    }
    // The low k bits, for that test.
    int32_t fraction_bits() const { return static_cast<int32_t>((uint32_t{1} << shift) - 1); }
};

// Any other gain (tiny, huge or not finite): the extended-precision formula as written.
struct ExtendedGain {
    long double gain;

    int32_t apply(int32_t source, int32_t target) const {
        return truncate_to_int32(source * gain + target);
    }
};

inline std::optional<ExactGain> exact_gain(float gain) {
    if (!std::isfinite(gain) || !(std::fabs(gain) < 0x1p31f)) return std::nullopt;
    if (gain == 0.0f) return ExactGain{0, 0};
    int exponent = 0;
    const float fraction = std::frexp(gain, &exponent);  // 0.5 <= |fraction| < 1
    // A float carries at most 24 significant bits, so this is an integer.
    int64_t multiplier = static_cast<int64_t>(std::ldexp(fraction, 24));
    int shift = 24 - exponent;
    while (shift > 0 && multiplier % 2 == 0) {
        multiplier /= 2;
        --shift;
    }
    if (shift < 0) {  // an integer gain: |multiplier x 2^-shift| < 2^31
        multiplier *= int64_t{1} << -shift;
        shift = 0;
    }
    if (shift > 31) return std::nullopt;
    return ExactGain{multiplier, shift};
}

// The source that a delay line of the given type feeds into the reverb: loop + reverb
// (type 0), loop only (1), reverb only (2).
template <int Type>
int32_t line_source(int32_t master, int32_t reverb) {
    if constexpr (Type == 0) {
        // A 32-bit integer sum: wraps like the int32 buffers themselves.
        return static_cast<int32_t>(static_cast<uint32_t>(master) + static_cast<uint32_t>(reverb));
    } else if constexpr (Type == 1) {
        return master;
    } else {
        return reverb;
    }
}

// Recursive smoothing over interleaved values with `channels` values per frame:
// s[n] = trunc(a s[n] + b s[n-1] + c s[n-2]) per channel for frames 2 .. frames - 2, where
// s[n-1] and s[n-2] already hold their new values. Each product of a float and an int32 is
// exact in long double; the sum is formed left to right in long double.
inline void smooth_recursive(int32_t* values, int64_t frames, int channels, float a, float b,
                             float c) {
    const long double la = a, lb = b, lc = c;
    for (int64_t n = 2; n <= frames - 2; ++n) {
        for (int ch = 0; ch < channels; ++ch) {
            int32_t* s = values + n * channels + ch;
            *s = truncate_to_int32(la * *s + lb * s[-channels] + lc * s[-2 * channels]);
        }
    }
}

// The symmetric soft-saturation curve around the peak P: ±P stay at ±P, and an exponent
// above 1 lifts quiet values toward the peak. Evaluated in double; P must not be 0.
inline double distort_value(double v, double peak, double exponent) {
    const double d = v / peak;
    if (v > 0) return peak * (1.0 - std::pow(1.0 - d, exponent));
    return peak * (std::pow(d + 1.0, exponent) - 1.0);
}

}  // namespace mixcore::effects
