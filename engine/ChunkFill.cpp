// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Filling one playback chunk with the next beat of the loop.
#include <cmath>
#include <cstdint>

#include "EngineState.h"
#include "PlaybackState.h"
#include "SinglePrecision.h"

namespace mixcore {

namespace {

// Truncates toward zero and keeps the low 16 bits, as a 16-bit store of the integer would.
int16_t low_16_bits(long double value) {
    constexpr long double limit = 9.0e18L;  // inside int64; real loop values are far smaller
    const long double clamped = value > limit ? limit : (value < -limit ? -limit : value);
    const auto whole = static_cast<int64_t>(clamped);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFFu));
}

// The values of one chunk. Inlined into both versions below, which differ only in how
// the compiler may truncate a long double to an integer.
[[gnu::always_inline]] inline int32_t fill_values(int16_t* chunk, int32_t chunk_length, int32_t j,
                                                  int32_t loop_length, const int32_t* master,
                                                  const int32_t* reverb, long double reverb_amp,
                                                  long double gain, const float* ramp, int32_t fade_start) {
    for (int32_t i = 0; i < chunk_length; ++i) {
        int16_t value = low_16_bits(((long double)master[j] + (long double)reverb[j] * reverb_amp) * gain);
        // The loop fades to silence over its last 441 frames before it starts again.
        if (ramp != nullptr && j >= fade_start)
            value = static_cast<int16_t>(std::trunc(double(value) * double(ramp[j - fade_start])));
        chunk[i] = value;
        if (++j == loop_length) j = 0;
    }
    return j;
}

// The same with the steady level's limiter: each value times its frame's gain.
int32_t fill_values_limited(int16_t* chunk, int32_t chunk_length, int32_t j, int32_t loop_length,
                            const int32_t* master, const int32_t* reverb, long double reverb_amp, long double gain,
                            const float* ramp, int32_t fade_start, const float* limiter) {
    for (int32_t i = 0; i < chunk_length; ++i) {
        int16_t value = low_16_bits(((long double)master[j] + (long double)reverb[j] * reverb_amp) * gain *
                                    (long double)limiter[j / 2]);
        if (ramp != nullptr && j >= fade_start)
            value = static_cast<int16_t>(std::trunc(double(value) * double(ramp[j - fade_start])));
        chunk[i] = value;
        if (++j == loop_length) j = 0;
    }
    return j;
}

using FillValues = int32_t (*)(int16_t*, int32_t, int32_t, int32_t, const int32_t*, const int32_t*, long double,
                               long double, const float*, int32_t);

int32_t fill_values_plain(int16_t* chunk, int32_t chunk_length, int32_t j, int32_t loop_length,
                          const int32_t* master, const int32_t* reverb, long double reverb_amp, long double gain,
                          const float* ramp, int32_t fade_start) {
    return fill_values(chunk, chunk_length, j, loop_length, master, reverb, reverb_amp, gain, ramp, fade_start);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// With SSE3 the truncation is one instruction that ignores the rounding mode; without it
// the compiler switches the x87 rounding mode twice for every value, which costs most of
// the fill. The arithmetic and its results are the same.
[[gnu::target("sse3")]] int32_t fill_values_sse3(int16_t* chunk, int32_t chunk_length, int32_t j,
                                                 int32_t loop_length, const int32_t* master, const int32_t* reverb,
                                                 long double reverb_amp, long double gain, const float* ramp,
                                                 int32_t fade_start) {
    return fill_values(chunk, chunk_length, j, loop_length, master, reverb, reverb_amp, gain, ramp, fade_start);
}

FillValues chosen_fill() { return __builtin_cpu_supports("sse3") ? fill_values_sse3 : fill_values_plain; }
#else
FillValues chosen_fill() { return fill_values_plain; }
#endif

}  // namespace

void fill_chunk(int k) {
    static const FillValues fill_values_of_chunk = chosen_fill();
    auto& e = engine();
    // A seamless loop runs on into its start without a fade.
    const float* ramp = e.play_fades ? e.fade_ramp.get() : nullptr;
    const float g = to_single(double(e.volume_squared) * double(e.output_scale));
    if (size_t(e.loop_length / 2) == e.play_limiter.size() && !e.play_limiter.empty()) {
        e.play_pos = fill_values_limited(e.chunk_buffers[k].get(), e.chunk_length, e.play_pos, e.loop_length,
                                         e.master_buffer.get(), e.reverb_buffer.get(), e.reverb_amp, g, ramp,
                                         e.loop_length - e.fade_length, e.play_limiter.data());
        return;
    }
    e.play_pos = fill_values_of_chunk(e.chunk_buffers[k].get(), e.chunk_length, e.play_pos, e.loop_length,
                                      e.master_buffer.get(), e.reverb_buffer.get(), e.reverb_amp, g, ramp,
                                      e.loop_length - e.fade_length);
}

}  // namespace mixcore
