// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A wave device without hardware: a thread plays the queue against the steady clock exactly
// as a sound card consumes 44100 frames per second, and optionally appends every frame it
// plays to a capture file (raw little-endian 16-bit, interleaved as played). For tests it
// can stall like a card whose sound server died: it stops consuming after a number of frames.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CompletionNotifier.h"
#include "WaveDevice.h"

namespace mixcore {

class VirtualDevice final : public WaveDevice {
public:
    // capture_path may be null or empty (no capture). Fails with wave_bad_device when the
    // capture file cannot be opened for appending. stall_after: once this many frames have
    // been played, nothing more plays or completes until a reset; 0 plays on for ever.
    static std::unique_ptr<WaveDevice> open(const WaveFormat& format, CompletionHandler handler,
                                            void* context, const char* capture_path,
                                            uint64_t stall_after, WaveResult& result);
    ~VirtualDevice() override;

    WaveResult write(WaveHeader& header) override;
    WaveResult reset() override;
    WaveResult close() override;
    bool drop_notices() override { return notifier_.drop_posted(); }

private:
    using Clock = std::chrono::steady_clock;

    VirtualDevice(const WaveFormat& format, CompletionHandler handler, void* context,
                  std::FILE* capture, uint64_t stall_after);
    void play();
    Clock::duration duration_of(const WaveHeader& header) const;
    uint64_t frames_of(const WaveHeader& header) const;
    void append_to_capture(const WaveHeader& header);

    const WaveFormat format_;
    std::FILE* capture_;
    std::vector<unsigned char> capture_bytes_;

    std::mutex mutex_;
    std::condition_variable wake_;
    // Each queued header with the moment its last frame has been played: it starts where
    // the one before it ends, or when written if the device had run dry.
    struct Queued {
        WaveHeader* header;
        Clock::time_point end;
        uint64_t serial;  // tells a header written again after a reset from its old self
    };
    uint64_t next_serial_ = 0;
    std::deque<Queued> queue_;
    Clock::time_point queue_end_{};  // when everything queued has been played
    const uint64_t stall_after_;
    uint64_t frames_played_ = 0;
    bool stalled_ = false;  // the fault has struck: the device consumes nothing any more
    bool closing_ = false;
    bool closed_ = false;

    CompletionNotifier notifier_;
    std::thread player_;
};

}  // namespace mixcore
