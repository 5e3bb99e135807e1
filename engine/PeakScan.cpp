// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PeakScan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace mixcore::peak {

namespace {

// |trunc(x)| = floor(|x|) grows with |x|, so the peak is the largest |mix| truncated once.
int32_t truncated_peak(long double largest) {
    // The negated comparison sends NaN down this branch too, where it yields 0, while infinity and
    // everything from 2147483647 up are held at INT32_MAX. The cast below therefore sees only
    // values that fit: 2147483646.9 becomes 2147483646.
    if (!(largest < 2147483647.0L)) return largest == largest ? INT32_MAX : 0;
    return int32_t(largest);
}

// Largest |master[i] + reverb[i] x amp| over entries [begin, end), the sum formed in
// extended precision as the scale is defined by it.
long double extended_largest(const int32_t* master, const int32_t* reverb, int64_t begin,
                             int64_t end, long double a) {
    long double largest = 0;
    for (int64_t i = begin; i < end; ++i) {
        const long double mixed = (long double)master[i] + (long double)reverb[i] * a;
        largest = std::max(largest, std::fabs(mixed));  // NaN never wins
    }
    return largest;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Eight values at a time with AVX2 when the processor has it: the same products, sums and
// magnitudes, one rounding each (a multiply and an add, never fused), so the same maximum.
__attribute__((target("avx2"))) int64_t avx2_largest(const int32_t* master, const int32_t* reverb, int64_t n,
                                                     double a, double& largest) {
    const __m256d amp = _mm256_set1_pd(a);
    // Minus zero has the sign bit alone set, so the andnot below clears that bit and leaves the
    // magnitude.
    const __m256d sign = _mm256_set1_pd(-0.0);
    __m256d m0 = _mm256_setzero_pd(), m1 = _mm256_setzero_pd();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i master0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(master + i));
        const __m128i master1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(master + i + 4));
        const __m128i reverb0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reverb + i));
        const __m128i reverb1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reverb + i + 4));
        const __m256d mix0 = _mm256_add_pd(_mm256_cvtepi32_pd(master0), _mm256_mul_pd(_mm256_cvtepi32_pd(reverb0), amp));
        const __m256d mix1 = _mm256_add_pd(_mm256_cvtepi32_pd(master1), _mm256_mul_pd(_mm256_cvtepi32_pd(reverb1), amp));
        m0 = _mm256_max_pd(m0, _mm256_andnot_pd(sign, mix0));
        m1 = _mm256_max_pd(m1, _mm256_andnot_pd(sign, mix1));
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, _mm256_max_pd(m0, m1));
    largest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    // The count of entries covered, a multiple of 8; the caller must finish the rest.
    return i;
}

int64_t wide_largest(const int32_t* master, const int32_t* reverb, int64_t n, double a, double& largest) {
    // The processor is asked once, on the first call. A return of 0 leaves largest untouched and
    // hands the whole range to the scalar loops.
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    return has_avx2 ? avx2_largest(master, reverb, n, a, largest) : 0;
}
#else
int64_t wide_largest(const int32_t*, const int32_t*, int64_t, double, double&) { return 0; }
#endif

}  // namespace

// Four independent maxima, so the comparisons can overlap.
double double_largest(const int32_t* master, const int32_t* reverb, int64_t n, double a) {
    double m[4] = {0, 0, 0, 0};
    // The wide pass puts its maximum in m[0], and the loops below go on from the entry where it
    // stopped. With n = 4110 and AVX2 it covers 4104 entries, the next loop 4 more and the last
    // loop 2.
    int64_t i = wide_largest(master, reverb, n, a, m[0]);
    for (; i + 4 <= n; i += 4)
        for (int j = 0; j < 4; ++j)
            m[j] = std::max(m[j], std::fabs(double(master[i + j]) + double(reverb[i + j]) * a));
    for (; i < n; ++i) m[0] = std::max(m[0], std::fabs(double(master[i]) + double(reverb[i]) * a));
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

// Writes only entries first to end - 1 of block_largest, so separate block ranges can be scanned
// independently; end must not exceed block_count(length). The last block is cut to what is left:
// length 10000 gives blocks of 4096, 4096 and 1808 entries.
void scan_blocks(const int32_t* master, const int32_t* reverb, int64_t length, double a,
                 double* block_largest, size_t first, size_t end) {
    for (size_t b = first; b < end; ++b) {
        const int64_t begin = int64_t(b) * kBlock;
        block_largest[b] = double_largest(master + begin, reverb + begin, std::min(kBlock, length - begin), a);
    }
}

// block_largest must come from the same master, reverb, length and amp, or the block holding the
// peak could be skipped. An empty loop gives 0.
int32_t refine(const int32_t* master, const int32_t* reverb, int64_t length, float amp,
               const double* block_largest) {
    const double a = amp;
    const double e = 2147483648.0 * (1.0 + std::fabs(a)) * 0x1p-51;
    const size_t blocks = block_count(length);
    double overall = 0;
    for (size_t b = 0; b < blocks; ++b) overall = std::max(overall, block_largest[b]);
    long double largest = 0;
    for (size_t b = 0; b < blocks; ++b) {
        // For amp 0.5, e is about 1.43e-6, so with overall at 1000.5 a block at 1000.0 is skipped
        // and only blocks from about 1000.499997 up are redone.
        if (block_largest[b] < overall - 2 * e) continue;
        const int64_t begin = int64_t(b) * kBlock;
        largest = std::max(largest, extended_largest(master, reverb, begin,
                                                     std::min(begin + kBlock, length), amp));
    }
    return truncated_peak(largest);
}

int32_t scan(const int32_t* master, const int32_t* reverb, int64_t length, float amp) {
    // The error margin in refine needs a finite amp, so other values take the extended scan
    // throughout. A NaN amp makes every mix NaN and the peak 0; an infinite one gives INT32_MAX
    // once any reverb entry is nonzero.
    if (!std::isfinite(amp)) return truncated_peak(extended_largest(master, reverb, 0, length, amp));
    const size_t blocks = block_count(length);
    // Left uninitialised, since scan_blocks fills every entry before refine reads it. A failed
    // allocation gives null and leads to the full extended scan, slower but with the same peak.
    std::unique_ptr<double[]> block_largest(new (std::nothrow) double[blocks]);
    if (!block_largest) return truncated_peak(extended_largest(master, reverb, 0, length, amp));
    scan_blocks(master, reverb, length, amp, block_largest.get(), 0, blocks);
    return refine(master, reverb, length, amp, block_largest.get());
}

}  // namespace mixcore::peak
