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

}  // namespace

void fill_chunk(int k) {
    auto& e = engine();
    const int32_t loop_length = e.loop_length;
    const int32_t chunk_length = e.chunk_length;
    const int32_t* master = e.master_buffer.get();
    const int32_t* reverb = e.reverb_buffer.get();
    // A seamless loop runs on into its start without a fade.
    const float* ramp = e.play_fades ? e.fade_ramp.get() : nullptr;
    int16_t* chunk = e.chunk_buffers[k].get();

    const float g = to_single(double(e.volume_squared) * double(e.output_scale));
    const long double gain = g;
    const long double reverb_amp = e.reverb_amp;
    const int32_t fade_start = loop_length - e.fade_length;

    int32_t j = e.play_pos;
    for (int32_t i = 0; i < chunk_length; ++i) {
        int16_t value = low_16_bits(((long double)master[j] + (long double)reverb[j] * reverb_amp) * gain);
        // The loop fades to silence over its last 441 frames before it starts again.
        if (ramp != nullptr && j >= fade_start)
            value = static_cast<int16_t>(std::trunc(double(value) * double(ramp[j - fade_start])));
        chunk[i] = value;
        if (++j == loop_length) j = 0;
    }
    e.play_pos = j;
}

}  // namespace mixcore
