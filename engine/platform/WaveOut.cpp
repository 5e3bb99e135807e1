// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaveOut.h"

#include <atomic>
#include <chrono>

#include "OneShotTimer.h"

namespace mixcore {

// Puts a handle-based wave output interface over the device that the handle owns, plus a one-shot
// timer. A buffer header's atomic flags carry its state between calls: it must be prepared before
// it is written, and cannot be unprepared or written again while queued. Closing empties the
// handle, which opening requires.
WaveResult waveOutOpen(WaveOutHandle& handle, const WaveFormat& format, CompletionHandler handler) {
    if (handle) return wave_error;
    WaveResult result = wave_error;
    handle = open_wave_device(format, handler, nullptr, result);
    // A missing device is an error even if the result still says ok, so success always means a
    // filled handle.
    return handle ? wave_ok : (result == wave_ok ? wave_error : result);
}

WaveResult waveOutPrepareHeader(const WaveOutHandle& handle, WaveHeader& header) {
    if (!handle) return wave_invalid_handle;
    header.flags.fetch_or(WaveHeader::prepared);
    return wave_ok;
}

WaveResult waveOutUnprepareHeader(const WaveOutHandle&, WaveHeader& header) {
    if (header.flags.load() & WaveHeader::queued) return wave_still_playing;
    header.flags.fetch_and(~WaveHeader::prepared);
    return wave_ok;
}

WaveResult waveOutWrite(const WaveOutHandle& handle, WaveHeader& header) {
    if (!handle) return wave_invalid_handle;
    const uint32_t flags = header.flags.load();
    if (!(flags & WaveHeader::prepared)) return wave_unprepared;
    if (flags & WaveHeader::queued) return wave_still_playing;
    if (header.data == nullptr && header.length_bytes > 0) return wave_error;
    // Queued is set before the device gets the header; storing the flags after the call would
    // overwrite changes made meanwhile.
    header.flags.store((flags & ~WaveHeader::done) | WaveHeader::queued);
    const WaveResult result = handle->write(header);
    if (result != wave_ok) header.flags.fetch_and(~WaveHeader::queued);
    return result;
}

WaveResult waveOutReset(const WaveOutHandle& handle) {
    return handle ? handle->reset() : wave_invalid_handle;
}

WaveResult waveOutClose(WaveOutHandle& handle) {
    if (!handle) return wave_invalid_handle;
    const WaveResult result = handle->close();
    // A failed close keeps the device, so the caller can try again.
    if (result == wave_ok) handle.reset();
    return result;
}

bool drop_undelivered(const WaveOutHandle& handle) { return handle && handle->drop_notices(); }

uint32_t timeSetEvent(uint32_t delay_ms, uint32_t, TimerCallback callback, uint32_t user) {
    static std::atomic<uint32_t> last_id{0};
    if (!OneShotTimer::set(std::chrono::milliseconds(delay_ms), callback, user)) return 0;
    uint32_t id = last_id.fetch_add(1) + 1;
    // Zero means failure, so the wrap skips it: after 4294967295 the sum is 0, and the second
    // increment gives 1.
    return id != 0 ? id : last_id.fetch_add(1) + 1;
}

}  // namespace mixcore
