// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoundCardDevice.h"

#include <algorithm>
#include <cstring>

#include <pa_linux_alsa.h>

#include <chrono>
#include <thread>

#include "PortAudioSession.h"

namespace mixcore {

std::unique_ptr<WaveDevice> SoundCardDevice::open(const WaveFormat& format, CompletionHandler handler,
                                                  void* context, WaveResult& result) {
    std::unique_ptr<SoundCardDevice> device(new SoundCardDevice(format, handler, context));
    std::lock_guard session(PortAudioSession::mutex());
    const PaDeviceIndex output = PortAudioSession::default_output();
    if (output == paNoDevice) {
        result = wave_bad_device;
        return nullptr;
    }
    PaStreamParameters parameters{};
    parameters.device = output;
    parameters.channelCount = format.channels;
    parameters.sampleFormat = paInt16;
    // Short enough that a start is heard at once, long enough for a busy machine: the
    // loop itself is queued a beat ahead, so only the device's own buffer adds latency.
    parameters.suggestedLatency = device_latency_seconds;
    if (Pa_OpenStream(&device->stream_, nullptr, &parameters, format.frames_per_second, frames_per_callback,
                      paNoFlag, stream_callback, device.get()) != paNoError) {
        device->stream_ = nullptr;
        result = wave_bad_device;
        return nullptr;
    }
    // The callback thread runs at real-time priority where the system grants it.
    if (const PaHostApiInfo* api = Pa_GetHostApiInfo(Pa_GetDeviceInfo(output)->hostApi); api && api->type == paALSA)
        PaAlsa_EnableRealtimeScheduling(device->stream_, 1);
    result = wave_ok;
    return device;
}

SoundCardDevice::SoundCardDevice(const WaveFormat& format, CompletionHandler handler, void* context)
    : format_(format), notifier_(handler, context) {}

SoundCardDevice::~SoundCardDevice() {
    if (stream_ == nullptr) return;  // never opened
    reset();
    close();
}

uint32_t SoundCardDevice::frames_of(const WaveHeader& header) const {
    return header.length_bytes / format_.block_align;
}

WaveResult SoundCardDevice::write(WaveHeader& header) {
    std::lock_guard lock(control_);
    if (closed_) return wave_invalid_handle;
    const uint64_t written = frames_written_.load(std::memory_order_relaxed);
    const uint64_t played = frames_played_.load(std::memory_order_acquire);
    unfinished_.fetch_add(1, std::memory_order_relaxed);
    if (!waiting_.push(&header)) {
        unfinished_.fetch_sub(1, std::memory_order_relaxed);
        return wave_error;
    }
    frames_written_.store(written + frames_of(header), std::memory_order_relaxed);
    report_queued(written > played ? written - played : 0);
    if (!running_) {
        std::lock_guard session(PortAudioSession::mutex());
        if (Pa_StartStream(stream_) != paNoError) {
            // The stream will not run: take the buffer back unplayed, as if never written.
            WaveHeader* stuck = nullptr;
            while (waiting_.pop(stuck)) unfinished_.fetch_sub(1, std::memory_order_relaxed);
            frames_written_.store(0, std::memory_order_relaxed);
            return wave_error;
        }
        running_ = true;
    }
    return wave_ok;
}

WaveResult SoundCardDevice::reset() {
    std::lock_guard lock(control_);
    if (closed_) return wave_invalid_handle;
    // The stream keeps running, silent, so that the next write is heard at once: the
    // callback hands back what is queued at its next turn. A stream whose callback does not
    // come (its server gone) is stopped instead, and the queue handed back here.
    const uint32_t request = flush_requested_.load(std::memory_order_relaxed) + 1;
    flush_requested_.store(request, std::memory_order_release);
    if (running_ && flushed_by_callback(request)) {
        frames_written_.store(0, std::memory_order_relaxed);
        frames_played_.store(0, std::memory_order_relaxed);
        return wave_ok;
    }
    if (running_) {
        std::lock_guard session(PortAudioSession::mutex());
        Pa_AbortStream(stream_);  // returns once the callback has stopped for good
        running_ = false;
    }
    // The callback no longer runs: its side of the rings is ours now.
    hand_back_queue();
    flush_done_.store(request, std::memory_order_release);
    frames_written_.store(0, std::memory_order_relaxed);
    frames_played_.store(0, std::memory_order_relaxed);
    return wave_ok;
}

bool SoundCardDevice::flushed_by_callback(uint32_t request) {
    // A callback comes every few milliseconds while the stream runs; a tenth of a second
    // without one means the stream has stalled.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (flush_done_.load(std::memory_order_acquire) != request) {
        if (Pa_IsStreamActive(stream_) != 1 || std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void SoundCardDevice::hand_back_queue() {
    if (sounding_ != nullptr) {
        unfinished_.fetch_sub(1, std::memory_order_release);
        notifier_.post(sounding_);
        sounding_ = nullptr;
    }
    WaveHeader* header = nullptr;
    while (waiting_.pop(header)) {
        unfinished_.fetch_sub(1, std::memory_order_release);
        notifier_.post(header);
    }
}

WaveResult SoundCardDevice::close() {
    {
        std::lock_guard lock(control_);
        if (closed_) return wave_invalid_handle;
        if (unfinished_.load(std::memory_order_acquire) > 0) return wave_still_playing;
        std::lock_guard session(PortAudioSession::mutex());
        if (running_) Pa_AbortStream(stream_);
        running_ = false;
        Pa_CloseStream(stream_);
        closed_ = true;
    }
    notifier_.stop();
    return wave_ok;
}

int SoundCardDevice::stream_callback(const void*, void* output, unsigned long frames,
                                     const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
    static_cast<SoundCardDevice*>(self)->fill(static_cast<int16_t*>(output), frames);
    return paContinue;
}

void SoundCardDevice::fill(int16_t* out, unsigned long frames) {
    const unsigned channels = format_.channels;
    // A reset asked for the queue back: every header queued so far is handed back unplayed.
    const uint32_t request = flush_requested_.load(std::memory_order_acquire);
    if (request != flush_done_.load(std::memory_order_relaxed)) {
        hand_back_queue();
        flush_done_.store(request, std::memory_order_release);
    }
    uint64_t played = 0;
    while (frames > 0) {
        if (sounding_ == nullptr) {
            if (!waiting_.pop(sounding_)) break;
            sounding_frames_done_ = 0;
        }
        const uint32_t total = frames_of(*sounding_);
        const uint32_t count =
            static_cast<uint32_t>(std::min<uint64_t>(frames, total - sounding_frames_done_));
        if (count > 0) {
            std::memcpy(out, sounding_->data + std::size_t(sounding_frames_done_) * channels,
                        std::size_t(count) * channels * sizeof(int16_t));
            out += std::size_t(count) * channels;
            frames -= count;
            sounding_frames_done_ += count;
            played += count;
        }
        if (sounding_frames_done_ == total) {
            unfinished_.fetch_sub(1, std::memory_order_release);
            notifier_.post(sounding_);
            sounding_ = nullptr;
        }
    }
    // Nothing queued: the card plays silence until the next buffer arrives.
    std::memset(out, 0, std::size_t(frames) * channels * sizeof(int16_t));
    frames_played_.fetch_add(played, std::memory_order_release);
}

}  // namespace mixcore
