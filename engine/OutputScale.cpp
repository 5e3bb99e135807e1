// The output scale that puts the loudest mixed value of the loop at 90 % of 16-bit full
// scale, and the small settings exports of the engine.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "EngineState.h"
#include "ReverbTurns.h"
#include "SinglePrecision.h"

using mixcore::engine;
using mixcore::to_single;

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

// The same in double, with four independent maxima so the comparisons can overlap.
double double_largest(const int32_t* master, const int32_t* reverb, int64_t begin, int64_t end,
                      double a) {
    double m[4] = {0, 0, 0, 0};
    int64_t i = begin;
    for (; i + 4 <= end; i += 4)
        for (int j = 0; j < 4; ++j)
            m[j] = std::max(m[j], std::fabs(double(master[i + j]) + double(reverb[i + j]) * a));
    for (; i < end; ++i) m[0] = std::max(m[0], std::fabs(double(master[i]) + double(reverb[i]) * a));
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

// Extended precision costs several times a memory pass on the whole loop, so the scan
// runs in double and recomputes in extended precision only the blocks that can hold the
// peak; the result is the extended-precision one.
//
// Why that is exact: with |master|, |reverb| <= 2^31 and |amp| = A, every mix is below
// 2^31 (1 + A), and each of the two roundings of the double sum m + r x a errs by at most
// 2^-53 of that, the extended one by less, so a double mix D differs from its extended
// value L by e < 2^31 (1 + A) 2^-51. Let M be the largest |D| and T the largest |L|,
// reached at entry k. The block of k has a largest |D| of at least T - e >= M - 2e, and
// every block at or above M - 2e is recomputed, so the recomputed maximum is T. (The true
// error is below half of e, which also covers the rounding of M - 2e itself.)
constexpr int64_t kBlock = 4096;

int32_t scan_peak(const int32_t* master, const int32_t* reverb, int64_t length, float amp) {
    if (!std::isfinite(amp))
        return truncated_peak(extended_largest(master, reverb, 0, length, amp));

    const double a = amp;
    const double e = 2147483648.0 * (1.0 + std::fabs(a)) * 0x1p-51;
    const size_t blocks = size_t((length + kBlock - 1) / kBlock);
    std::unique_ptr<double[]> block_largest(new (std::nothrow) double[blocks]);
    if (!block_largest) return truncated_peak(extended_largest(master, reverb, 0, length, amp));
    double overall = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const int64_t begin = int64_t(b) * kBlock;
        block_largest[b] = double_largest(master, reverb, begin, std::min(begin + kBlock, length), a);
        overall = std::max(overall, block_largest[b]);
    }
    long double largest = 0;
    for (size_t b = 0; b < blocks; ++b) {
        if (block_largest[b] < overall - 2 * e) continue;
        const int64_t begin = int64_t(b) * kBlock;
        largest = std::max(largest, extended_largest(master, reverb, begin,
                                                     std::min(begin + kBlock, length), amp));
    }
    return truncated_peak(largest);
}

}  // namespace

extern "C" {

int32_t set_scale(void) {
    auto& e = engine();
    mixcore::settle_turns(e);
    if (e.peak_stale) {
        e.cached_peak = e.master_buffer && e.reverb_buffer
                            ? scan_peak(e.master_buffer.get(), e.reverb_buffer.get(),
                                        e.loop_length, e.reverb_amp)
                            : 0;
        e.peak_stale = false;
    }
    const int32_t peak = e.cached_peak;
    e.output_scale = peak == 0 ? 0.9f : to_single(32768.0 / double(peak) * 0.9);
    return peak;
}

void set_volume(float v) {
    // NaN counts as below 0.
    const float clamped = v > 1.0f ? 1.0f : (v >= 0.0f ? v : 0.0f);
    engine().volume_squared = to_single(std::pow(double(clamped), 2.0));
}

int32_t set_volume_multiple(float m) {
    engine().volume_multiple = m;
    int32_t bits;
    std::memcpy(&bits, &m, sizeof bits);
    return bits;
}

int32_t set_maxbufferbytes(int32_t n) {
    engine().max_buffer_bytes = n;
    return n;
}

int32_t find_buffer_max(const int16_t* values, int32_t count) {
    if (values == nullptr) return 0;
    int32_t largest = 0;
    for (int32_t i = 0; i < count; ++i) largest = std::max(largest, std::abs(int32_t(values[i])));
    return largest;
}

}  // extern "C"
