// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The lanes of OneFrameLanes eight stereo lanes at a time with AVX2 on x86-64, chosen at run
// time; the integer arithmetic of EchoSpanWide.cpp (see there why it equals ExactGain::apply
// bit for bit, and why the source's low bits tell whether a product is whole), with the two
// channels of four lanes in one register.
#include "OneFrameLanesWide.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MIXCORE_LANES_WIDE 1
#endif

namespace mixcore {

#if MIXCORE_LANES_WIDE

namespace {

struct WideGain {
    __m256i m;
    __m128i k;
    __m128i up;
    __m256i fraction_bits;  // the low k bits
};

// trunc(source x gain + target) on eight values.
__attribute__((target("avx2"))) inline __m256i apply(__m256i s, __m256i t, const WideGain& g) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i even = _mm256_mul_epi32(s, g.m);
    const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(s, 32), g.m);
    const __m256i q = _mm256_blend_epi32(_mm256_srl_epi64(even, g.k), _mm256_sll_epi64(odd, g.up), 0xAA);
    const __m256i whole = _mm256_cmpeq_epi32(_mm256_and_si256(s, g.fraction_bits), zero);
    const __m256i sum = _mm256_add_epi32(t, q);
    const __m256i negative = _mm256_cmpgt_epi32(_mm256_sub_epi32(zero, q), t);
    return _mm256_sub_epi32(sum, _mm256_andnot_si256(whole, negative));
}

// The stereo frames of four lanes (entries at 2 x frame) as one register, and back.
__attribute__((target("avx2"))) inline __m256i load4(const int32_t* v, const int64_t* at) {
    const __m128i a = _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + at[0])),
                                       *reinterpret_cast<const long long*>(v + at[1]), 1);
    const __m128i b = _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + at[2])),
                                       *reinterpret_cast<const long long*>(v + at[3]), 1);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

__attribute__((target("avx2"))) inline void store4(int32_t* v, const int64_t* at, __m256i x) {
    const __m128i a = _mm256_castsi256_si128(x);
    const __m128i b = _mm256_extracti128_si256(x, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + at[0]), a);
    *reinterpret_cast<long long*>(v + at[1]) = _mm_extract_epi64(a, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + at[2]), b);
    *reinterpret_cast<long long*>(v + at[3]) = _mm_extract_epi64(b, 1);
}

template <bool Store>
__attribute__((target("avx2"))) void run(int32_t* values, const int64_t* first, int64_t steps, int32_t* source,
                                         effects::ExactGain gain) {
    const WideGain g{_mm256_set1_epi32(int32_t(gain.multiplier)), _mm_cvtsi32_si128(gain.shift),
                     _mm_cvtsi32_si128(32 - gain.shift),
                     _mm256_set1_epi32(gain.fraction_bits())};
    int64_t at[kWideLanes];
    for (int j = 0; j < kWideLanes; ++j) at[j] = 2 * first[j];
    __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 8));
    for (int64_t n = 0; n < steps; ++n) {
        s0 = apply(s0, load4(values, at), g);
        s1 = apply(s1, load4(values, at + 4), g);
        if constexpr (Store) {
            store4(values, at, s0);
            store4(values, at + 4, s1);
        }
        for (int64_t& a : at) a += 2;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(source), s0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(source + 8), s1);
}

}  // namespace

bool lanes_wide_usable(effects::ExactGain gain) {
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    return has_avx2 && gain.fits_wide();
}

void lanes_wide(int32_t* values, const int64_t* first, int64_t steps, int32_t* source, effects::ExactGain gain,
                bool store) {
    if (store) run<true>(values, first, steps, source, gain);
    else run<false>(values, first, steps, source, gain);
}

#else

bool lanes_wide_usable(effects::ExactGain) { return false; }
void lanes_wide(int32_t*, const int64_t*, int64_t, int32_t*, effects::ExactGain, bool) {}

#endif

}  // namespace mixcore
