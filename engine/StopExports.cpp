// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Stopping playback, the partial stops, the position callback and the timer count, and the
// engine's sign-off. Also the shared helpers of the playback files.
#include "EngineState.h"
#include "PlaybackState.h"

namespace mixcore {

PlaybackState& playback() {
    // Never destroyed: device threads and timers may still run while the process exits.
    static PlaybackState* state = new PlaybackState;
    return *state;
}

int32_t next_generation(int32_t generation) {
    ++generation;
    return generation > 1000 ? 10 : generation;
}

void report_position(int32_t bar, int32_t beat) {
    if (mixcore_position_callback callback = engine().position_callback.load()) callback(bar, beat);
}

void stop_locked(bool keep_loop_device) {
    auto& e = engine();
    auto& p = playback();
    // Every timer already set now carries a stale generation and only counts itself off.
    e.generation = next_generation(e.generation);
    // Stopped first, so the notices of the chunks the reset hands back are ignored.
    if (e.play_state >= 0) e.play_state = stopped;
    // A partial stop (master_stop during a preview, test_master_reset) can leave a device
    // open that play_state no longer names; it is stopped too, or the next start could not
    // open it.
    if (p.preview_device) {
        waveOutReset(p.preview_device);
        waveOutClose(p.preview_device);
    }
    if (p.loop_device) {
        waveOutReset(p.loop_device);
        if (!keep_loop_device) waveOutClose(p.loop_device);
    }
    p.loop_device_kept = keep_loop_device && p.loop_device;
}

}  // namespace mixcore

using namespace mixcore;

namespace {

// Runs one stop export under the playback lock; no exception leaves the engine.
template <typename Step>
int32_t locked(Step step) {
    try {
        std::lock_guard lock(playback().lock);
        return step(engine(), playback());
    } catch (...) {
        return wave_error;
    }
}

}  // namespace

extern "C" {

mixcore_position_callback reg_callback_func(mixcore_position_callback callback) {
    engine().position_callback = callback;
    return callback;
}

int32_t play_stop(void) {
    return locked([](EngineState&, PlaybackState&) {
        stop_locked();
        return 0;
    });
}

int32_t play_stop_for_restart(void) {
    return locked([](EngineState&, PlaybackState&) {
        stop_locked(true);
        return 0;
    });
}

int32_t master_stop(void) {
    return locked([](EngineState& e, PlaybackState& p) {
        if (e.generation > 1000) e.generation = 10;
        e.play_state = stopped;
        waveOutReset(p.loop_device);
        waveOutClose(p.loop_device);
        return 0;
    });
}

int32_t buffer_stop(void) {
    return locked([](EngineState&, PlaybackState& p) {
        waveOutReset(p.preview_device);
        waveOutClose(p.preview_device);
        return 0;
    });
}

int32_t test_master_reset(void) {
    return locked([](EngineState& e, PlaybackState& p) {
        e.generation = next_generation(e.generation);
        e.play_state = stopped;
        return static_cast<int32_t>(waveOutReset(p.loop_device));
    });
}

int32_t test_master_close(void) {
    return locked([](EngineState&, PlaybackState& p) { return static_cast<int32_t>(waveOutClose(p.loop_device)); });
}

int32_t test_buffer_reset(void) {
    return locked([](EngineState&, PlaybackState& p) { return static_cast<int32_t>(waveOutReset(p.preview_device)); });
}

int32_t test_buffer_close(void) {
    return locked([](EngineState&, PlaybackState& p) { return static_cast<int32_t>(waveOutClose(p.preview_device)); });
}

int32_t prop_num_timers(void) { return engine().pending_timers; }

int32_t sound_output_prepare(void) {
    try {
        prepare_wave_device();
    } catch (...) {
    }
    return 0;
}

void dll_signoff(void) {
    play_stop();
    locked([](EngineState&, PlaybackState& p) {
        waveOutUnprepareHeader(p.preview_device, p.preview_header);
        waveOutUnprepareHeader(p.loop_device, p.loop_headers[0]);
        waveOutUnprepareHeader(p.loop_device, p.loop_headers[1]);
        return 0;
    });
}

}  // extern "C"
