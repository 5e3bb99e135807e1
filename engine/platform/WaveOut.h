// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The wave output and timer operations in the shape the playback code is written against:
// open a device on a handle, prepare, queue, reset and close buffers, and set a one-shot
// timer with a 32-bit user value. Thin functions over WaveDevice and OneShotTimer.
#pragma once

#include <cstdint>
#include <memory>

#include "WaveDevice.h"
#include "WaveFormat.h"

namespace mixcore {

using WaveOutHandle = std::unique_ptr<WaveDevice>;

// Opens the output device for format on handle (which must be closed); completion notices
// go to handler on the device's completion thread.
WaveResult waveOutOpen(WaveOutHandle& handle, const WaveFormat& format, CompletionHandler handler);
WaveResult waveOutPrepareHeader(const WaveOutHandle& handle, WaveHeader& header);
// Undoing a preparation needs no open device; it fails while the header is queued.
WaveResult waveOutUnprepareHeader(const WaveOutHandle& handle, WaveHeader& header);
WaveResult waveOutWrite(const WaveOutHandle& handle, WaveHeader& header);
WaveResult waveOutReset(const WaveOutHandle& handle);
// On success the handle is empty again.
WaveResult waveOutClose(WaveOutHandle& handle);
// Drops the notices the device has not delivered yet (see WaveDevice::drop_notices); false
// when the handle is empty or that is impossible.
bool drop_undelivered(const WaveOutHandle& handle);

// One-shot timer: calls callback(user) on the timer thread after delay_ms. Returns a
// non-zero id, or 0 when the timer could not be set. The resolution is a hint.
using TimerCallback = void (*)(uint32_t user);
uint32_t timeSetEvent(uint32_t delay_ms, uint32_t resolution_ms, TimerCallback callback, uint32_t user);

}  // namespace mixcore
