// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the wave output layer plays: a PCM format, buffer headers, result codes and the
// completion handler through which a device reports each played buffer.
#pragma once

#include <atomic>
#include <cstdint>

namespace mixcore {

// PCM layout of a stream: 16-bit samples, interleaved when there are two channels.
struct WaveFormat {
    uint16_t format_tag = 0;  // 1: PCM
    uint16_t channels = 0;
    uint32_t frames_per_second = 0;
    uint32_t bytes_per_second = 0;
    uint16_t block_align = 0;  // bytes per frame
    uint16_t bits_per_sample = 0;
    uint16_t extra_bytes = 0;
};

inline constexpr uint16_t wave_format_pcm = 1;

// One buffer handed to a device. The device plays length_bytes bytes from data and then
// reports the header as done. flags is shared with the device's threads.
struct WaveHeader {
    static constexpr uint32_t done = 1;      // played (or handed back by a reset)
    static constexpr uint32_t prepared = 2;  // ready to be queued
    static constexpr uint32_t queued = 16;   // waiting in or playing on a device

    const int16_t* data = nullptr;
    uint32_t length_bytes = 0;
    std::atomic<uint32_t> flags{0};
    uint32_t loops = 0;
};

// Results of the wave output layer; 0 is success.
enum WaveResult : int32_t {
    wave_ok = 0,
    wave_error = 1,
    wave_bad_device = 2,      // no output device, or it could not be opened
    wave_invalid_handle = 5,  // the device is not open
    wave_no_memory = 7,
    wave_bad_format = 32,
    wave_still_playing = 33,  // buffers are still queued
    wave_unprepared = 34,     // the header was not prepared
};

// Called on the device's completion thread once for every buffer played or handed back.
using CompletionHandler = void (*)(WaveHeader* header, void* context);

}  // namespace mixcore
