// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sample-effect session: a 32-bit working copy of one instrument sample, coloured in
// place by distortion, smoothing, modulated delay taps, a pitch wobble and a tail fade, then
// written back normalised to 90 % of 16-bit full scale.
//
// Formulas are evaluated in double in their written order, float arguments widened exactly,
// and every float-to-integer conversion truncates toward zero.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "EffectKernels.h"
#include "EngineState.h"
#include "SinglePrecision.h"

using mixcore::engine;
using mixcore::to_single;
using mixcore::EngineState;
using mixcore::effects::distort_value;
using mixcore::effects::smooth_recursive;
using mixcore::effects::truncate_to_int32;
using mixcore::effects::truncate_toward_zero;

namespace {

constexpr double kTwoPi = 6.283185307178;
constexpr double kFramesPerSecond = 44100.0;

void release_session(EngineState& e) {
    e.session_buffer = {};
    e.lfo_table = {};
    e.session_length = 0;
    e.session_channels = 0;
    e.session_frames = 0;
    e.session_open = false;
}

int64_t session_peak(const EngineState& e) {
    int64_t peak = 0;
    for (int32_t v : e.session_buffer) peak = std::max<int64_t>(peak, std::llabs(int64_t{v}));
    return peak;
}

// Whole frames below an offset. Offsets far beyond any sample are clamped: every frame they
// address reads as silence either way.
int64_t floor_frames(float offset) {
    return static_cast<int64_t>(std::clamp(std::floor(double{offset}), -0x1p40, 0x1p40));
}

// Fills lfo_table with per-frame delay offsets: period P = trunc(44100 / rate) frames, a
// sine of amplitude `depth` starting at `phase` (in periods), shifted so that entry 0 is 0.
// A rate that gives no whole period (rate <= 0, above 44100, not a number) or a depth or
// phase that is not finite means no modulation: all offsets 0.
void build_offset_table(EngineState& e, float rate, float depth, float phase) {
    std::vector<float>& table = e.lfo_table;
    const int64_t frames = static_cast<int64_t>(table.size());
    std::fill(table.begin(), table.end(), 0.0f);
    if (!(rate > 0) || !std::isfinite(depth) || !std::isfinite(phase)) return;
    const double period = std::trunc((1.0 / double{rate}) * kFramesPerSecond);
    if (!(period >= 1.0)) return;

    const double period_single = to_single(period);
    const double offset0 = to_single(-double{depth} * std::sin(double{phase} * kTwoPi));
    const int64_t computed = period < static_cast<double>(frames) ? static_cast<int64_t>(period)
                                                                  : frames;
    for (int64_t j = 0; j < computed; ++j) {
        const double angle = (static_cast<double>(j) / period_single + double{phase}) * kTwoPi;
        table[j] = to_single(double{depth} * std::sin(angle) + offset0);
    }
    for (int64_t j = computed; j < frames; ++j) table[j] = table[j - computed];
}

// Frames of a modulated pass starting at `delay`: the largest n <= frames - delay for which
// the last tap reads no further than one frame past the end.
int64_t modulated_count(const EngineState& e, int64_t delay) {
    const int64_t frames = e.session_frames;
    int64_t n = frames - delay;
    while (n > 0 && floor_frames(e.lfo_table[n - 1]) + n > frames) --n;
    return n;
}

// One channel value of source frame `frame`; frames outside the source read as silence.
template <class T>
double frame_value(const T* source, int64_t frames, int channels, int64_t frame, int channel) {
    if (frame < 0 || frame >= frames) return 0.0;
    return static_cast<double>(source[frame * channels + channel]);
}

}  // namespace

extern "C" {

void buffer_to_session(const int16_t* samples, int32_t count, int16_t channels) {
    EngineState& e = engine();
    release_session(e);
    if (count < 0 || (channels != 1 && channels != 2) || (count > 0 && samples == nullptr)) return;
    try {
        std::vector<int32_t> buffer(samples, samples + count);
        std::vector<float> table(static_cast<size_t>(count / channels));
        e.session_buffer = std::move(buffer);
        e.lfo_table = std::move(table);
    } catch (const std::bad_alloc&) {
        return;  // no memory: no session
    }
    e.session_length = count;
    e.session_channels = channels;
    e.session_frames = count / channels;
    e.session_open = true;
}

void session_distort(float exponent) {
    EngineState& e = engine();
    if (!e.session_open) return;
    const int64_t peak = session_peak(e);
    if (peak == 0) return;
    const double p = to_single(static_cast<double>(peak));
    for (int32_t& v : e.session_buffer)
        v = truncate_to_int32(distort_value(static_cast<double>(v), p, double{exponent}));
}

void filter_session(float a, float b, float c) {
    EngineState& e = engine();
    if (!e.session_open) return;
    smooth_recursive(e.session_buffer.data(), e.session_frames, e.session_channels, a, b, c);
}

void session_delay(const int16_t* samples, int32_t delay, float gain, float rate, float depth,
                   float phase) {
    EngineState& e = engine();
    if (!e.session_open || samples == nullptr || delay < 0) return;
    build_offset_table(e, rate, depth, phase);
    const int64_t frames = e.session_frames;
    const int channels = e.session_channels;
    const double g = gain;
    const int64_t n = modulated_count(e, delay);
    for (int64_t i = 0; i < n; ++i) {
        const int64_t k = floor_frames(e.lfo_table[i]);
        const double f = double{e.lfo_table[i]} - static_cast<double>(k);
        // A stereo tap weighs the earlier frame with (1 - f) held in single precision.
        const double near_weight = channels == 1 ? 1.0 - f : double{to_single(1.0 - f)};
        for (int ch = 0; ch < channels; ++ch) {
            int32_t& s = e.session_buffer[(delay + i) * channels + ch];
            const double x0 = frame_value(samples, frames, channels, i + k, ch);
            const double x1 = frame_value(samples, frames, channels, i + k + 1, ch);
            const double first = static_cast<double>(truncate_toward_zero(s + x0 * near_weight * g));
            s = truncate_to_int32(first + x1 * f * g);
        }
    }
}

void session_modulate(float rate, float depth, float phase) {
    EngineState& e = engine();
    if (!e.session_open) return;
    build_offset_table(e, rate, depth, phase);
    std::vector<int32_t> copy;
    try {
        copy = e.session_buffer;
    } catch (const std::bad_alloc&) {
        return;  // no memory for the copy: the session stays as it is
    }
    const int64_t frames = e.session_frames;
    const int channels = e.session_channels;
    const int64_t n = modulated_count(e, 0);
    for (int64_t i = 0; i < n; ++i) {
        const int64_t k = floor_frames(e.lfo_table[i]);
        const double f = double{e.lfo_table[i]} - static_cast<double>(k);
        for (int ch = 0; ch < channels; ++ch) {
            const double x0 = frame_value(copy.data(), frames, channels, i + k, ch);
            const double x1 = frame_value(copy.data(), frames, channels, i + k + 1, ch);
            const double first = static_cast<double>(truncate_toward_zero(x0 * (1.0 - f)));
            e.session_buffer[i * channels + ch] = truncate_to_int32(first + x1 * f);
        }
    }
}

void session_tail_fade(int32_t count) {
    EngineState& e = engine();
    if (!e.session_open || count <= 0) return;
    const int64_t frames = e.session_frames;
    const int64_t m = std::min<int64_t>(count, frames);  // a longer fade covers the whole session
    const double m_single = to_single(static_cast<double>(m));
    const int channels = e.session_channels;
    for (int64_t i = 0; i < m; ++i) {
        const double w = std::pow(static_cast<double>(i) / m_single, 2.0);
        int32_t* frame = e.session_buffer.data() + (frames - 1 - i) * channels;
        frame[0] = truncate_to_int32(frame[0] * w);
        if (channels == 2) frame[1] = truncate_to_int32(frame[1] * double{to_single(w)});
    }
}

void session_dump(int16_t* dest) {
    EngineState& e = engine();
    if (!e.session_open) return;
    if (dest != nullptr) {
        const int64_t peak = session_peak(e);
        const double k = peak == 0 ? 0.0 : double{to_single(32768.0 / peak * 0.9)};
        for (int32_t i = 0; i < e.session_length; ++i)
            dest[i] = static_cast<int16_t>(truncate_toward_zero(e.session_buffer[i] * k));
    }
    release_session(e);
}

}  // extern "C"
