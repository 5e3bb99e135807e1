// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Allocation and release of the loop's buffers, and the exports that let callers look at
// them: the master and reverb buffers and the loop-end fade ramp.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "EngineState.h"
#include "ReverbTurns.h"
#include "Playback.h"
#include "SinglePrecision.h"

using mixcore::engine;

namespace {

constexpr int32_t kFadeFrames = 441;
constexpr int32_t kFadeEntries = 2 * kFadeFrames;

template <typename T>
std::unique_ptr<T[]> zeroed(int32_t entries) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(entries)]());
}

// The loop buffers are large: zero pages straight from the system, with no pass to zero them.
mixcore::LargeArray<int32_t> zeroed_loop(int32_t entries) {
    return mixcore::large_zeroed<int32_t>(size_t(entries));
}

// Falls linearly in frame pairs from 440/440 at the first entry pair to exactly 0 at the
// last. Each gain is the single-precision product i x (1/440 as a float).
void fill_fade_ramp(float* ramp) {
    constexpr float step = 0.0022727272f;
    for (int32_t i = 0; i < kFadeFrames; ++i) {
        const float gain = mixcore::to_single(double(i) * double(step));
        ramp[880 - 2 * i] = gain;
        ramp[881 - 2 * i] = gain;
    }
}

void release_all() {
    auto& e = engine();
    mixcore::release_turns(e);
    e.line_rings = {};
    e.lane_kept = {};
    e.reverb_cache = {};
    e.master_changes.clear();
    e.master_buffer.reset();
    e.reverb_buffer.reset();
    e.chunk_buffers[0].reset();
    e.chunk_buffers[1].reset();
    e.fade_ramp.reset();
    e.loop_length = 0;
    e.chunk_length = 0;
    e.fade_length = 0;
    e.peak_stale = true;  // the peak of no loop is 0
}

bool buffers_exist() {
    const auto& e = engine();
    return e.master_buffer || e.reverb_buffer || e.chunk_buffers[0] || e.chunk_buffers[1] ||
           e.fade_ramp;
}

int32_t copy_entries(const int32_t* source, int32_t* dest, int32_t capacity) {
    const int32_t length = engine().loop_length;
    if (source != nullptr && dest != nullptr && capacity > 0)
        std::memcpy(dest, source, sizeof(int32_t) * size_t(std::min(capacity, length)));
    return source != nullptr ? length : 0;
}

}  // namespace

extern "C" {

int32_t alloc_buffers(int32_t frames, int32_t beat_frames) {
    // Buffers still held from an earlier loop are released first (stopping any playback
    // that reads them) rather than leaked.
    if (buffers_exist()) free_buffers();

    auto& e = engine();
    // Entry counts are int32, and a chunk's byte length (2 x chunk_length) must be too.
    if (frames <= 0 || beat_frames <= 0 || frames > INT32_MAX / 2 || beat_frames > INT32_MAX / 4)
        return 1;

    const int32_t loop_length = 2 * frames;
    const int32_t chunk_length = 2 * beat_frames;
    e.master_buffer = zeroed_loop(loop_length);
    e.reverb_buffer = zeroed_loop(loop_length);
    // Zero pages too, ordinary ones: a program that only renders never touches them.
    e.chunk_buffers[0] = mixcore::large_zeroed<int16_t>(size_t(chunk_length), mixcore::Pages::Ordinary);
    e.chunk_buffers[1] = mixcore::large_zeroed<int16_t>(size_t(chunk_length), mixcore::Pages::Ordinary);
    e.fade_ramp = zeroed<float>(kFadeEntries);
    if (!e.master_buffer || !e.reverb_buffer || !e.chunk_buffers[0] || !e.chunk_buffers[1] ||
        !e.fade_ramp) {
        release_all();
        return 1;
    }
    e.loop_length = loop_length;
    e.chunk_length = chunk_length;
    e.fade_length = kFadeEntries;
    fill_fade_ramp(e.fade_ramp.get());

    mixcore::setup_loop_headers();
    e.peak_stale = true;
    return 0;
}

int32_t free_buffers(void) {
    // Playback stops and lets go of the chunk buffers before any buffer goes away, so the
    // timer thread never reads released memory.
    mixcore::unprepare_loop_headers();
    release_all();
    return 0;
}

int32_t copy_master_buffer(int32_t* dest, int32_t capacity) {
    return copy_entries(engine().master_buffer.get(), dest, capacity);
}

int32_t copy_reverb_buffer(int32_t* dest, int32_t capacity) {
    mixcore::settle_turns(engine());
    return copy_entries(engine().reverb_buffer.get(), dest, capacity);
}

int32_t overflow_size(void) { return engine().fade_length; }

void overflow_dump(int32_t* dest) {
    const auto& e = engine();
    if (dest == nullptr || !e.fade_ramp) return;
    std::memcpy(dest, e.fade_ramp.get(), sizeof(float) * size_t(e.fade_length));
}

}  // extern "C"
