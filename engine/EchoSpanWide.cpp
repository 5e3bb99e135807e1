// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// echo_span eight values at a time on x86-64 processors with AVX2, chosen at run time; other
// processors and builds take the plain loop.
//
// For a gain m / 2^k with |m| < 2^k and 1 <= k <= 31, the product P = source x m satisfies
// |P| < 2^31 x 2^k, so its floor quotient q = P >> k lies in the int32 range and is bits
// k .. k + 31 of P, which a logical 64-bit shift delivers as well as an arithmetic one. The
// new value is trunc(target + P / 2^k): the floor target + q, plus 1 when P has fraction
// bits and the floor is negative. An odd m has an inverse modulo 2^k, so P's low k bits are
// all 0 exactly when the source's are: the fraction test needs no product. As
// |source| <= 2^31 and |m| < 2^k, q > -2^31, so the floor's sign is the comparison t < -q
// with no overflow. The result keeps the low 32 bits, as ExactGain::apply does.
#include "EchoSpan.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MIXCORE_ECHO_WIDE 1
#endif

namespace mixcore {

#if MIXCORE_ECHO_WIDE

namespace {

bool processor_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

template <int Type>
__attribute__((target("avx2"))) int64_t wide_loop(const int32_t* source, const int32_t* master,
                                                  int32_t* stage, int32_t* written, int64_t n,
                                                  int32_t multiplier, int shift, int32_t fraction) {
    const __m256i m = _mm256_set1_epi32(multiplier);
    const __m256i fraction_bits = _mm256_set1_epi32(fraction);
    const __m128i k = _mm_cvtsi32_si128(shift);
    const __m128i up = _mm_cvtsi32_si128(32 - shift);
    const __m256i zero = _mm256_setzero_si256();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stage + i));
        // 64-bit products of the even and the odd lanes.
        const __m256i even = _mm256_mul_epi32(s, m);
        const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(s, 32), m);
        // q: bits k .. k + 31 of each product, in the lane of its source.
        const __m256i q = _mm256_blend_epi32(_mm256_srl_epi64(even, k), _mm256_sll_epi64(odd, up), 0xAA);
        // A whole product: the source's low k bits are 0 (m is odd).
        const __m256i whole = _mm256_cmpeq_epi32(_mm256_and_si256(s, fraction_bits), zero);
        // The floor, wrapped to 32 bits, and whether the true floor t + q is negative: t < -q,
        // where -q cannot overflow as q > -2^31.
        const __m256i sum = _mm256_add_epi32(t, q);
        const __m256i negative = _mm256_cmpgt_epi32(_mm256_sub_epi32(zero, q), t);
        // Subtracting the all-ones mask adds 1 where truncation rounds the floor up.
        const __m256i value = _mm256_sub_epi32(sum, _mm256_andnot_si256(whole, negative));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(stage + i), value);
        __m256i next;
        if constexpr (Type == 0)
            next = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(master + i)), value);
        else if constexpr (Type == 1)
            next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(master + i));
        else
            next = value;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(written + i), next);
    }
    return i;
}

}  // namespace

template <int Type>
int64_t echo_span_wide(const int32_t* source, const int32_t* master, int32_t* stage, int32_t* written,
                       int64_t n, effects::ExactGain gain) {
    if (n < 8 || !gain.fits_wide() || !processor_has_avx2()) return 0;
    return wide_loop<Type>(source, master, stage, written, n, int32_t(gain.multiplier), gain.shift,
                           gain.fraction_bits());
}

#else

template <int Type>
int64_t echo_span_wide(const int32_t*, const int32_t*, int32_t*, int32_t*, int64_t, effects::ExactGain) {
    return 0;
}

#endif

template int64_t echo_span_wide<0>(const int32_t*, const int32_t*, int32_t*, int32_t*, int64_t, effects::ExactGain);
template int64_t echo_span_wide<1>(const int32_t*, const int32_t*, int32_t*, int32_t*, int64_t, effects::ExactGain);
template int64_t echo_span_wide<2>(const int32_t*, const int32_t*, int32_t*, int32_t*, int64_t, effects::ExactGain);

}  // namespace mixcore
