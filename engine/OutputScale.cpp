// The output scale that puts the loudest mixed value of the loop at 90 % of 16-bit full
// scale, and the small settings exports of the engine.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineState.h"

using mixcore::engine;

namespace {

// Largest |trunc(master[i] + reverb[i] x amp)| over the loop, the sum formed in extended
// precision. |trunc(x)| = floor(|x|) grows with |x|, so the largest |x| is found first and
// truncated once.
int32_t scan_peak(const int32_t* master, const int32_t* reverb, int32_t length, float amp) {
    const long double a = amp;
    long double largest = 0;
    for (int32_t i = 0; i < length; ++i) {
        const long double mixed = (long double)master[i] + (long double)reverb[i] * a;
        largest = std::max(largest, std::fabs(mixed));  // NaN never wins
    }
    if (!(largest < 2147483647.0L)) return largest == largest ? INT32_MAX : 0;
    return int32_t(largest);
}

}  // namespace

extern "C" {

int32_t set_scale(void) {
    auto& e = engine();
    if (e.peak_stale) {
        e.cached_peak = e.master_buffer && e.reverb_buffer
                            ? scan_peak(e.master_buffer.get(), e.reverb_buffer.get(),
                                        e.loop_length, e.reverb_amp)
                            : 0;
        e.peak_stale = false;
    }
    const int32_t peak = e.cached_peak;
    e.output_scale = peak == 0 ? 0.9f : float(32768.0 / double(peak) * 0.9);
    return peak;
}

void set_volume(float v) {
    // NaN counts as below 0.
    const float clamped = v > 1.0f ? 1.0f : (v >= 0.0f ? v : 0.0f);
    engine().volume_squared = float(std::pow(double(clamped), 2.0));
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
