// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sound card, through PortAudio's default output device. The real-time callback only
// copies queued buffers into the output and hands each finished one to the completion
// notifier through lock-free rings; it never locks, allocates or blocks. Once started, the
// stream runs until the device is closed: a reset only empties the queue, and the callback
// plays silence while nothing is queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <portaudio.h>

#include "CompletionNotifier.h"
#include "SpscRing.h"
#include "WaveDevice.h"

namespace mixcore {

class SoundCardDevice final : public WaveDevice {
public:
    // Fails with wave_bad_device when PortAudio has no output device or will not open it.
    static std::unique_ptr<WaveDevice> open(const WaveFormat& format, CompletionHandler handler,
                                            void* context, WaveResult& result);
    ~SoundCardDevice() override;

    WaveResult write(WaveHeader& header) override;
    WaveResult reset() override;
    WaveResult close() override;
    bool drop_notices() override { return notifier_.drop_posted(); }

private:
    SoundCardDevice(const WaveFormat& format, CompletionHandler handler, void* context);
    static int stream_callback(const void* input, void* output, unsigned long frames,
                               const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags,
                               void* self);
    void fill(int16_t* out, unsigned long frames);  // real-time
    // Posts the sounding and waiting headers as done; called by whichever side owns the
    // rings' consumer end (the callback, or reset once the stream has stopped).
    void hand_back_queue();
    // Waits for the running callback to take up flush request; false when it does not come.
    bool flushed_by_callback(uint32_t request);

    // About 20 ms of device buffer in callbacks of 256 frames (5.8 ms).
    static constexpr double device_latency_seconds = 0.020;
    static constexpr unsigned long frames_per_callback = 256;
    uint32_t frames_of(const WaveHeader& header) const;

    const WaveFormat format_;
    PaStream* stream_ = nullptr;

    // Real-time side: headers waiting, the one sounding and how far it has played.
    SpscRing<WaveHeader*, 32> waiting_;
    WaveHeader* sounding_ = nullptr;
    uint32_t sounding_frames_done_ = 0;
    std::atomic<uint64_t> frames_written_{0};
    std::atomic<uint64_t> frames_played_{0};
    // Reset's requests to hand the queue back, and the last one the callback carried out.
    std::atomic<uint32_t> flush_requested_{0};
    std::atomic<uint32_t> flush_done_{0};

    // Control side: write, reset and close, one at a time.
    std::mutex control_;
    bool running_ = false;
    bool closed_ = false;
    std::atomic<int> unfinished_{0};  // written and not yet played or handed back

    CompletionNotifier notifier_;
};

}  // namespace mixcore
