// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reverb buffer and the delay lines that build it from the master loop.
//
// A line pass walks the loop in ascending order, in place: target entry i + 2d receives
// trunc(source(i) x gain + R[i + 2d]), where the source is M + R (type 0), M (type 1) or R
// (type 2). Types 0 and 2 read entries of R that the same pass wrote further back, so one
// pass yields a whole train of echoes. Nothing wraps round the loop end; a seamless loop's
// lines run over two turns of the loop instead (ReverbTurns.h).
#include <algorithm>
#include <optional>

#include "EffectKernels.h"
#include "EngineState.h"
#include "ReverbTurns.h"

using mixcore::engine;
using mixcore::EngineState;
using mixcore::LineBuffers;
using mixcore::effects::exact_gain;
using mixcore::effects::ExactGain;
using mixcore::effects::ExtendedGain;
using mixcore::effects::line_source;
using mixcore::effects::smooth_recursive;

namespace {

// Targets and reverb sources of one block lie a whole delay apart and never overlap, so the
// block has no dependency inside it.
template <int Type, int Step, class Gain>
void run_block(int32_t* __restrict target, const int32_t* __restrict reverb,
               const int32_t* __restrict master, int64_t n, Gain gain) {
    for (int64_t i = 0; i < n; i += Step)
        target[i] = gain.apply(line_source<Type>(master[i], reverb[i]), target[i]);
}

// Source entries first, first + Step, .. below end, each feeding the entry `distance`
// further on, in ascending order.
template <int Type, int Step, class Gain>
void run_line(const LineBuffers& e, int64_t first, int64_t end, int64_t distance, Gain gain) {
    int32_t* reverb = e.reverb;
    const int32_t* master = e.master;
    if (distance == 0) {  // each entry feeds itself
        for (int64_t i = first; i < end; i += Step)
            reverb[i] = gain.apply(line_source<Type>(master[i], reverb[i]), reverb[i]);
    } else if (distance == 2) {
        // One frame: every entry's source is the value just written one frame back, so the
        // pass is a true recurrence per channel; carry that value in a register.
        int32_t left = reverb[first];
        int64_t i = first;
        if constexpr (Step == 1) {
            int32_t right = reverb[first + 1];
            for (; i + 1 < end; i += 2) {
                left = gain.apply(line_source<Type>(master[i], left), reverb[i + 2]);
                right = gain.apply(line_source<Type>(master[i + 1], right), reverb[i + 3]);
                reverb[i + 2] = left;
                reverb[i + 3] = right;
            }
        }
        for (; i < end; i += Step) {
            left = gain.apply(line_source<Type>(master[i], left), reverb[i + 2]);
            reverb[i + 2] = left;
        }
    } else if (distance < 64) {
        for (int64_t i = first; i < end; i += Step)
            reverb[i + distance] =
                gain.apply(line_source<Type>(master[i], reverb[i]), reverb[i + distance]);
    } else {
        // Blocks of `distance` entries in order reproduce the ascending pass exactly: every
        // source entry of a block was last written by the block before.
        for (int64_t block = first; block < end; block += distance) {
            const int64_t n = std::min(distance, end - block);
            run_block<Type, Step>(reverb + block + distance, reverb + block, master + block, n,
                                  gain);
        }
    }
}

template <int Step, class Gain>
void run_typed(const LineBuffers& e, int32_t type, int64_t first, int64_t end, int64_t distance,
               Gain gain) {
    switch (type) {
        case 0: run_line<0, Step>(e, first, end, distance, gain); break;
        case 1: run_line<1, Step>(e, first, end, distance, gain); break;
        case 2: run_line<2, Step>(e, first, end, distance, gain); break;
        default: break;  // an unknown type adds nothing
    }
}

template <int Step>
void run_pass(const LineBuffers& e, int32_t type, float gain, int64_t first, int64_t end,
              int64_t distance) {
    if (const std::optional<ExactGain> exact = exact_gain(gain))
        run_typed<Step>(e, type, first, end, distance, *exact);
    else
        run_typed<Step>(e, type, first, end, distance, ExtendedGain{gain});
}


}  // namespace

extern "C" {

void delay_buffer_clear(void) {
    EngineState& e = engine();
    if (e.reverb_buffer) std::fill_n(e.reverb_buffer.get(), e.loop_length, 0);
    // A seamless build starts empty here, or at its first line when no turns are held yet.
    if (e.seamless && e.turns_reverb) mixcore::begin_turns(e);
    e.peak_stale = true;
    mixcore::forget_reverb_build(e);
}

// A delay of loop_length / 2 frames or more, or a negative one, does nothing.
void delay_line_execute(int32_t delay, float gain, int32_t type) {
    EngineState& e = engine();
    e.peak_stale = true;
    mixcore::forget_reverb_build(e);
    if (delay < 0) return;
    const LineBuffers b = mixcore::line_buffers(e);
    const int64_t distance = 2 * int64_t{delay};
    const int64_t sources = b.length - distance;
    if (sources <= 0) return;
    run_pass<1>(b, type, gain, 0, sources, distance);
}

// Channel 0 is left, 1 right; any other channel does nothing.
void delay_line_channel(int32_t delay, float gain, int32_t type, int16_t channel) {
    EngineState& e = engine();
    e.peak_stale = true;
    mixcore::forget_reverb_build(e);
    if (delay < 0 || (channel != 0 && channel != 1)) return;
    const LineBuffers b = mixcore::line_buffers(e);
    const int64_t distance = 2 * int64_t{delay};
    const int64_t frames = (b.length - distance) / 2;
    if (frames < 1) return;
    run_pass<2>(b, type, gain, channel, 2 * frames + channel, distance);
}

// NaN counts as below 0.
void set_reverbamp(float amp) {
    EngineState& e = engine();
    e.reverb_amp = amp > 1.0f ? 1.0f : (amp >= 0.0f ? amp : 0.0f);
    e.peak_stale = true;
}

void filter_execute(float a, float b, float c, int32_t which) {
    EngineState& e = engine();
    e.peak_stale = true;
    mixcore::forget_reverb_build(e);
    if (which != 0) {
        e.turns_master_stale = true;
        if (e.master_buffer) smooth_recursive(e.master_buffer.get(), e.loop_length / 2, 2, a, b, c);
        return;
    }
    const LineBuffers lines = mixcore::line_buffers(e);
    if (lines.reverb != nullptr) smooth_recursive(lines.reverb, lines.length / 2, 2, a, b, c);
}

uint8_t reverb_on(uint8_t flag) {
    engine().reverb_enabled = flag;
    return flag;
}

}  // extern "C"
