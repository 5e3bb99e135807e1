// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Playback's own state beside the engine state: the wave output devices, formats and
// buffer headers, and the one lock that the refill step and every start and stop share.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/WaveOut.h"

namespace mixcore {

struct PlaybackState {
    // Held by the refill timer for its whole step and by every start and stop for theirs,
    // so no chunk is queued on a device being closed and the state cannot flip after a stop.
    std::mutex lock;

    WaveOutHandle loop_device;
    // The loop device was left open by a stop for restart, for the next start to reuse.
    bool loop_device_kept = false;
    WaveFormat loop_format;
    WaveHeader loop_headers[2];

    WaveOutHandle preview_device;
    WaveFormat preview_format;
    WaveHeader preview_header;
};

PlaybackState& playback();

// play_state values.
inline constexpr int32_t stopped = -1;
inline constexpr int32_t previewing = 10;
inline bool loop_playing(int32_t state) { return state == 0 || state == 1; }

// Stops whatever plays, as play_stop does; the caller holds playback().lock. With
// keep_loop_device an open loop device is only reset, nothing queued, and left open for the
// start that follows (opening and closing a device costs far more than a start itself);
// the notices of the chunks it handed back may still be on their way.
void stop_locked(bool keep_loop_device = false);

// generation + 1, running through 10 .. 1000.
int32_t next_generation(int32_t generation);

// Calls the registered position callback, if any.
void report_position(int32_t bar, int32_t beat);

// Fills chunk k with the next beat of the loop from play_pos and advances play_pos.
void fill_chunk(int k);

}  // namespace mixcore
