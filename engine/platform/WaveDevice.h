// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A wave output device: queued buffers play one after another without gaps, and each one
// played produces exactly one call of the completion handler on the device's completion
// thread. Opened by open_wave_device, which picks the device named by MIXCORE_AUDIO.
#pragma once

#include <cstdint>
#include <memory>

#include "WaveFormat.h"

namespace mixcore {

class WaveDevice {
public:
    virtual ~WaveDevice() = default;

    // Appends a prepared header to the queue; it plays once those before it have.
    virtual WaveResult write(WaveHeader& header) = 0;
    // Stops at once and hands every queued header back as done (each still gets its notice).
    virtual WaveResult reset() = 0;
    // Releases the device and ends its threads once their notices are delivered. Fails with
    // wave_still_playing while headers are queued, leaving the device open.
    virtual WaveResult close() = 0;
    // Drops the notices of every header played or handed back so far that have not been
    // delivered yet, and waits for one being delivered, so that a device reset and kept
    // open plays a new run without stale notices. False, dropping nothing, when that cannot
    // be done (called on the completion thread, or after a close).
    virtual bool drop_notices() = 0;
};

// Opens the device chosen by MIXCORE_AUDIO (read at each open): unset or "default" the sound
// card, "virtual" the clock-paced virtual device. Never throws; null with result set on
// failure.
std::unique_ptr<WaveDevice> open_wave_device(const WaveFormat& format, CompletionHandler handler,
                                             void* context, WaveResult& result);

// Starts preparing the device open_wave_device would open, on a thread of its own, when
// that device is the sound card (see PortAudioSession::prepare); otherwise does nothing.
void prepare_wave_device();

// True when the format is one the devices play: PCM, 16 bits, 44100 frames per second, one
// or two channels, a consistent block alignment.
bool playable_format(const WaveFormat& format);

// Fault of the virtual device, for tests: a virtual device opened while it is set stops
// consuming once it has played this many frames, as a card whose sound server died; its
// queued buffers then never complete until a reset hands them back. 0: no fault.
void set_virtual_stall(uint64_t frames);

// Measurement hook: when set, every device calls it at each write with the number of frames
// still queued ahead of the new buffer (how long the device could play on without it).
using QueueObserver = void (*)(uint64_t frames_ahead);
void set_queue_observer(QueueObserver observer);
void report_queued(uint64_t frames_ahead);

}  // namespace mixcore
