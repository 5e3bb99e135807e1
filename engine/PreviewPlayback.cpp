// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Preview: one instrument sample played once on a device of its own. About 50 ms after the
// device reports it played, a timer stops the preview unless something else has meanwhile.
#include "EngineState.h"
#include "PlaybackState.h"

namespace mixcore {

namespace {

void preview_timer(uint32_t user) {
    auto& e = engine();
    {
        std::lock_guard lock(playback().lock);
        if (static_cast<int32_t>(user) == e.generation && e.play_state == previewing) stop_locked();
    }
    e.pending_timers.fetch_sub(1);
}

void preview_done(WaveHeader*, void*) {
    auto& e = engine();
    e.pending_timers.fetch_add(1);
    if (timeSetEvent(50, 25, preview_timer, static_cast<uint32_t>(e.generation.load())) == 0) {
        // Without its timer nothing would end the preview: the device stays open and
        // play_state stays 10 until the next start or stop, which closes it as usual.
        e.pending_timers.fetch_sub(1);
    }
}

}  // namespace

}  // namespace mixcore

using namespace mixcore;

extern "C" {

int32_t play_buffer(const int16_t* data, int32_t count, int16_t channels) {
    try {
        auto& e = engine();
        auto& p = playback();
        std::lock_guard lock(p.lock);
        stop_locked();
        if ((channels != 1 && channels != 2) || count < 0 || (data == nullptr && count > 0)) return 1;

        const uint16_t block_align = static_cast<uint16_t>(2 * channels);
        p.preview_format = {wave_format_pcm, static_cast<uint16_t>(channels), 44100,
                            88200u * static_cast<uint32_t>(channels), block_align, 16, 0};
        p.preview_header.data = data;
        p.preview_header.length_bytes = static_cast<uint32_t>(count) * 2;
        p.preview_header.flags = 0;
        p.preview_header.loops = 0;

        if (waveOutOpen(p.preview_device, p.preview_format, preview_done) != wave_ok) return 1;
        if (waveOutPrepareHeader(p.preview_device, p.preview_header) != wave_ok ||
            waveOutWrite(p.preview_device, p.preview_header) != wave_ok) {
            waveOutReset(p.preview_device);
            waveOutClose(p.preview_device);
            return 1;
        }
        // The preview timer takes the lock before it looks at play_state, so it cannot
        // miss this even if the sample is very short.
        e.play_state = previewing;
        return 0;
    } catch (...) {
        return 1;
    }
}

}  // extern "C"
