// Arithmetic shared by the sample effects and the reverb: float-to-integer truncation that
// never invokes undefined behaviour, the recursive smoothing filter and the distortion curve.
#pragma once

#include <cmath>
#include <cstdint>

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
