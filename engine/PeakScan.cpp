#include "PeakScan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace mixcore::peak {

namespace {

// |trunc(x)| = floor(|x|) grows with |x|, so the peak is the largest |mix| truncated once.
int32_t truncated_peak(long double largest) {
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

}  // namespace

// Four independent maxima, so the comparisons can overlap.
double double_largest(const int32_t* master, const int32_t* reverb, int64_t n, double a) {
    double m[4] = {0, 0, 0, 0};
    int64_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int j = 0; j < 4; ++j)
            m[j] = std::max(m[j], std::fabs(double(master[i + j]) + double(reverb[i + j]) * a));
    for (; i < n; ++i) m[0] = std::max(m[0], std::fabs(double(master[i]) + double(reverb[i]) * a));
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

int32_t refine(const int32_t* master, const int32_t* reverb, int64_t length, float amp,
               const double* block_largest) {
    const double a = amp;
    const double e = 2147483648.0 * (1.0 + std::fabs(a)) * 0x1p-51;
    const size_t blocks = block_count(length);
    double overall = 0;
    for (size_t b = 0; b < blocks; ++b) overall = std::max(overall, block_largest[b]);
    long double largest = 0;
    for (size_t b = 0; b < blocks; ++b) {
        if (block_largest[b] < overall - 2 * e) continue;
        const int64_t begin = int64_t(b) * kBlock;
        largest = std::max(largest, extended_largest(master, reverb, begin,
                                                     std::min(begin + kBlock, length), amp));
    }
    return truncated_peak(largest);
}

int32_t scan(const int32_t* master, const int32_t* reverb, int64_t length, float amp) {
    if (!std::isfinite(amp)) return truncated_peak(extended_largest(master, reverb, 0, length, amp));
    const size_t blocks = block_count(length);
    std::unique_ptr<double[]> block_largest(new (std::nothrow) double[blocks]);
    if (!block_largest) return truncated_peak(extended_largest(master, reverb, 0, length, amp));
    for (size_t b = 0; b < blocks; ++b) {
        const int64_t begin = int64_t(b) * kBlock;
        block_largest[b] =
            double_largest(master + begin, reverb + begin, std::min(kBlock, length - begin), amp);
    }
    return refine(master, reverb, length, amp, block_largest.get());
}

}  // namespace mixcore::peak
