#include "SoundCardDevice.h"

#include <algorithm>
#include <cstring>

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
    // The loop refills a whole beat ahead, so a generous device buffer costs nothing and
    // keeps busy machines from dropping out.
    parameters.suggestedLatency = Pa_GetDeviceInfo(output)->defaultHighOutputLatency;
    if (Pa_OpenStream(&device->stream_, nullptr, &parameters, format.frames_per_second,
                      paFramesPerBufferUnspecified, paNoFlag, stream_callback, device.get()) != paNoError) {
        device->stream_ = nullptr;
        result = wave_bad_device;
        return nullptr;
    }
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
    if (running_) {
        std::lock_guard session(PortAudioSession::mutex());
        Pa_AbortStream(stream_);  // returns once the callback has stopped for good
        running_ = false;
    }
    // The callback no longer runs: its side of the rings is ours now.
    if (sounding_ != nullptr) {
        unfinished_.fetch_sub(1, std::memory_order_relaxed);
        notifier_.post(sounding_);
        sounding_ = nullptr;
    }
    WaveHeader* header = nullptr;
    while (waiting_.pop(header)) {
        unfinished_.fetch_sub(1, std::memory_order_relaxed);
        notifier_.post(header);
    }
    frames_written_.store(0, std::memory_order_relaxed);
    frames_played_.store(0, std::memory_order_relaxed);
    return wave_ok;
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
