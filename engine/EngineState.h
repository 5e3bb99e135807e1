// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one engine-wide state of mixcore, with the names its interface documents.
// Statically initialised; the library has no constructor of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ChangedFrames.h"
#include "LargeArray.h"
#include "ReverbBuildCache.h"
#include "mixcore.h"

namespace mixcore {

struct EngineState;
// Works the steady level's limiter out for the loop as it is now (SteadyLevel.cpp).
void rebuild_limiter(EngineState& e, double scale);

struct EngineState {
    // Loop buffers, interleaved stereo; loop_length entries each (2 x loop frames).
    LargeArray<int32_t> master_buffer;
    LargeArray<int32_t> reverb_buffer;
    int32_t loop_length = 0;

    // Playback double buffer: two chunks of chunk_length 16-bit values (one beat each).
    LargeArray<int16_t> chunk_buffers[2];
    int32_t chunk_length = 0;

    // Gains for the last 441 frames of the loop, duplicated for left and right.
    std::unique_ptr<float[]> fade_ramp;
    int32_t fade_length = 0;

    float output_scale = 1.0f;
    // Steady level (SteadyLevel.h): the reference (0: the scale follows the peak), the
    // limiter's gain for each loop frame (empty: none limits), its deepest cut, and the
    // gains the playing loop uses, taken at play start under the playback lock.
    int32_t level_reference = 0;
    std::vector<float> limiter_gains;
    float limiter_cut_db = 0.0f;
    std::vector<float> play_limiter;
    int32_t cached_peak = 1;
    bool peak_stale = false;
    float volume_squared = 1.0f;
    float reverb_amp = 1.0f;
    float volume_multiple = 1.0f;
    int32_t max_buffer_bytes = 1000000;

    // Playback: touched by the completion and timer threads as well.
    std::atomic<int32_t> play_state{-1};
    std::atomic<int32_t> cur_bar{1};
    std::atomic<int32_t> cur_beat{1};
    std::atomic<int32_t> bar_count{1};
    std::atomic<int32_t> beats_per_bar{4};
    std::atomic<int32_t> generation{10};
    std::atomic<int32_t> pending_timers{0};
    int32_t play_pos = 0;
    std::atomic<mixcore_position_callback> position_callback{nullptr};

    uint8_t reverb_enabled = 0;

    // Seamless loop mode: pastes wrap round the loop's end, the reverb is built as a circle
    // and neither playback nor the export fades at the loop's end. Off by default.
    bool seamless = false;
    // Whether the playing loop fades over its last frames: the mode at play start, read by
    // the refills under the playback lock.
    bool play_fades = true;
    // The seamless reverb's two turns (ReverbTurns.h): the master loop twice over and the
    // reverb built over it; 2 x loop_length entries each while a build exists.
    LargeArray<int32_t> turns_master;
    LargeArray<int32_t> turns_reverb;
    bool turns_master_stale = true;  // a paste since the master was copied
    bool turns_pending = false;      // lines ran since the second turn was copied out
    // Working storage of the one-pass reverb build (DelayLineBuild.cpp), kept from build to
    // build so that each rebuild reuses the same pages.
    std::vector<int32_t> line_rings;
    LargeArray<int32_t> lane_kept;
    // The master loop's frames pasted over since the last build, and what that build left
    // for a rebuild of only what changed.
    ChangedFrames master_changes;
    ReverbBuildCache reverb_cache;
    bool keep_checkpoints = true;  // whether builds leave the states a rebuild needs

    // Sample-effect session: the working copy and its per-frame delay offsets.
    std::vector<int32_t> session_buffer;
    int32_t session_length = 0;
    int16_t session_channels = 0;
    int32_t session_frames = 0;
    std::vector<float> lfo_table;
    bool session_open = false;
};

// The engine-wide state.
EngineState& engine();

// The reverb was changed outside a build (or its buffers went away): the next build starts
// from nothing.
inline void forget_reverb_build(EngineState& e) { e.reverb_cache.valid = false; }

}  // namespace mixcore
