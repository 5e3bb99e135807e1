// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaveDevice.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "PortAudioSession.h"
#include "PulseDevice.h"
#include "SoundCardDevice.h"
#include "VirtualDevice.h"

namespace mixcore {

namespace {
std::atomic<QueueObserver> queue_observer{nullptr};
std::atomic<uint64_t> virtual_stall{0};

enum class Output { sound_server, alsa, either, none, virtual_device };

// MIXCORE_AUDIO, read at each open: unset or "default" the desktop's sound server where one
// answers and ALSA (through PortAudio) otherwise; "pulse" the sound server only; "alsa" the
// ALSA route only; "virtual" the clock-paced virtual device.
Output chosen_output() {
    const char* choice = std::getenv("MIXCORE_AUDIO");
    if (choice == nullptr || *choice == '\0' || std::strcmp(choice, "default") == 0) return Output::either;
    if (std::strcmp(choice, "pulse") == 0) return Output::sound_server;
    if (std::strcmp(choice, "alsa") == 0) return Output::alsa;
    if (std::strcmp(choice, "virtual") == 0) return Output::virtual_device;
    return Output::none;
}

void initialise_portaudio() {
    std::lock_guard session(PortAudioSession::mutex());
    PortAudioSession::default_output();
}
}

bool playable_format(const WaveFormat& format) {
    return format.format_tag == wave_format_pcm && format.bits_per_sample == 16 &&
           format.frames_per_second == 44100 && (format.channels == 1 || format.channels == 2) &&
           format.block_align == 2 * format.channels;
}

std::unique_ptr<WaveDevice> open_wave_device(const WaveFormat& format, CompletionHandler handler,
                                             void* context, WaveResult& result) {
    try {
        if (!playable_format(format)) {
            result = wave_bad_format;
            return nullptr;
        }
        switch (chosen_output()) {
        case Output::virtual_device:
            return VirtualDevice::open(format, handler, context, std::getenv("MIXCORE_AUDIO_CAPTURE"),
                                       virtual_stall.load(), result);
        case Output::either:
            if (auto device = PulseDevice::open(format, handler, context, result)) return device;
            return SoundCardDevice::open(format, handler, context, result);
        case Output::sound_server:
            return PulseDevice::open(format, handler, context, result);
        case Output::alsa:
            return SoundCardDevice::open(format, handler, context, result);
        case Output::none:
            break;
        }
        result = wave_bad_device;
    } catch (const std::bad_alloc&) {
        result = wave_no_memory;
    } catch (...) {
        result = wave_bad_device;
    }
    return nullptr;
}

void prepare_wave_device() {
    switch (chosen_output()) {
    case Output::either:
        PulseSession::prepare(initialise_portaudio);
        break;
    case Output::sound_server:
        PulseSession::prepare(nullptr);
        break;
    case Output::alsa:
        PortAudioSession::prepare();
        break;
    default:
        break;
    }
}

void set_virtual_stall(uint64_t frames) { virtual_stall.store(frames); }

void set_queue_observer(QueueObserver observer) { queue_observer.store(observer); }

void report_queued(uint64_t frames_ahead) {
    if (QueueObserver observer = queue_observer.load(std::memory_order_relaxed)) observer(frames_ahead);
}

}  // namespace mixcore
