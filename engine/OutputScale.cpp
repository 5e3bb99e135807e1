// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The output scale that puts the loudest mixed value of the loop at 90 % of 16-bit full
// scale (or, at a steady level, the reference's value: SteadyLevel.h), and the small
// settings exports of the engine.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "EngineState.h"
#include "MixFactors.h"
#include "PeakScan.h"
#include "ReverbTurns.h"
#include "SinglePrecision.h"

using mixcore::engine;
using mixcore::to_single;

extern "C" {

int32_t set_scale(void) {
    auto& e = engine();
    mixcore::settle_turns(e);
    if (e.peak_stale) {
        e.cached_peak = e.master_buffer && e.reverb_buffer
                            ? mixcore::peak::scan(e.master_buffer.get(), e.reverb_buffer.get(),
                                                 e.loop_length, e.reverb_amp)
                            : 0;
        e.peak_stale = false;
    }
    const int32_t peak = e.cached_peak;
    if (e.level_reference > 0) {
        // Steady level: the scale rests on the reference, the limiter holds the loud moments.
        e.output_scale = to_single(32768.0 / double(e.level_reference) * 0.9);
        mixcore::rebuild_limiter(e, double(e.output_scale));
        return peak;
    }
    e.output_scale = peak == 0 ? 0.9f : to_single(32768.0 / double(peak) * 0.9);
    e.limiter_gains.clear();
    e.limiter_cut_db = 0.0f;
    return peak;
}

float current_output_scale(void) { return engine().output_scale; }

float current_reverb_amp(void) { return engine().reverb_amp; }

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
