// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sound card through the desktop's sound server, spoken to in its own protocol
// (PulseAudio, or PipeWire's pipewire-pulse). Unlike the ALSA route, the server's own queue
// can be flushed: a restart drops what is queued there and the new loop follows within the
// stream's short buffer, and a stopped output stays corked rather than torn down, so Play
// from stopped only uncorks it.
//
// The stream's write callback runs on the connection's main-loop thread and only copies
// queued buffers out (silence when nothing is queued) and posts finished ones to the
// completion notifier; it never allocates or blocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "CompletionNotifier.h"
#include "PulseSession.h"
#include "SpscRing.h"
#include "WaveDevice.h"

namespace mixcore {

class PulseDevice final : public WaveDevice {
public:
    // Null, with result wave_bad_device, when no server answers or it will not play.
    static std::unique_ptr<WaveDevice> open(const WaveFormat& format, CompletionHandler handler,
                                            void* context, WaveResult& result);
    ~PulseDevice() override;

    WaveResult write(WaveHeader& header) override;
    WaveResult reset() override;
    WaveResult close() override;
    bool drop_notices() override { return notifier_.drop_posted(); }

    // About 20 ms of server-side buffer, as the ALSA route asks for.
    static constexpr uint64_t latency_usec = 20000;

private:
    PulseDevice(const WaveFormat& format, CompletionHandler handler, void* context);
    static void on_writable(pa_stream* stream, size_t bytes, void* self);
    void fill(size_t bytes);  // on the main-loop thread, the loop's lock held
    void hand_back_queue();   // the loop's lock held

    const WaveFormat format_;
    std::shared_ptr<PulseConnection> connection_;
    pa_stream* stream_ = nullptr;

    SpscRing<WaveHeader*, 32> waiting_;
    WaveHeader* sounding_ = nullptr;
    uint32_t sounding_bytes_done_ = 0;
    uint64_t frames_written_ = 0;  // under the loop's lock
    uint64_t frames_played_ = 0;   // handed to the server, under the loop's lock

    std::mutex control_;  // write, reset and close, one at a time
    bool corked_ = true;
    bool closed_ = false;
    std::atomic<int> unfinished_{0};

    CompletionNotifier notifier_;
};

}  // namespace mixcore
