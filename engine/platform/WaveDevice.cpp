// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaveDevice.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "SoundCard.h"
#include "VirtualDevice.h"

namespace mixcore {

namespace {
std::atomic<QueueObserver> queue_observer{nullptr};
// Read once at each open of the virtual device, so a change does not reach devices already open.
std::atomic<uint64_t> virtual_stall{0};

// MIXCORE_AUDIO's way to the sound card: unset, empty or "default" the desktop's sound server
// where one answers and ALSA otherwise; "pulse" the server only; "alsa" ALSA only. Nothing
// for any other value (the virtual device, or no device).
std::optional<SoundCardRoute> sound_card_route(const char* choice) {
    if (choice == nullptr || *choice == '\0' || std::strcmp(choice, "default") == 0) return SoundCardRoute::either;
    if (std::strcmp(choice, "pulse") == 0) return SoundCardRoute::sound_server;
    if (std::strcmp(choice, "alsa") == 0) return SoundCardRoute::alsa;
    return std::nullopt;
}
}

bool playable_format(const WaveFormat& format) {
    // The block alignment must be 2 for mono and 4 for stereo. The devices divide by it to count
    // frames, so this test also keeps a zero divisor out. bytes_per_second and extra_bytes are not
    // looked at.
    return format.format_tag == wave_format_pcm && format.bits_per_sample == 16 &&
           format.frames_per_second == 44100 && (format.channels == 1 || format.channels == 2) &&
           format.block_align == 2 * format.channels;
}

std::unique_ptr<WaveDevice> open_wave_device(const WaveFormat& format, CompletionHandler handler,
                                             void* context, WaveResult& result) {
    // Building a device allocates and starts threads, both of which can throw; the handlers below
    // turn that into a result code and a null return.
    try {
        if (!playable_format(format)) {
            result = wave_bad_format;
            return nullptr;
        }
        const char* choice = std::getenv("MIXCORE_AUDIO");
        // Tested before the sound card routes, because sound_card_route gives nothing for
        // "virtual" and the open would end in wave_bad_device.
        if (choice != nullptr && std::strcmp(choice, "virtual") == 0)
            return VirtualDevice::open(format, handler, context, std::getenv("MIXCORE_AUDIO_CAPTURE"),
                                       virtual_stall.load(), result);
        if (const auto route = sound_card_route(choice))
            return open_sound_card(*route, format, handler, context, result);
        result = wave_bad_device;
    } catch (const std::bad_alloc&) {
        result = wave_no_memory;
    } catch (...) {
        result = wave_bad_device;
    }
    return nullptr;
}

void prepare_wave_device() {
    if (const auto route = sound_card_route(std::getenv("MIXCORE_AUDIO"))) prepare_sound_card(*route);
}

void set_virtual_stall(uint64_t frames) { virtual_stall.store(frames); }

void set_queue_observer(QueueObserver observer) { queue_observer.store(observer); }

void report_queued(uint64_t frames_ahead) {
    // The pointer is loaded once, so clearing the observer between the test and the call cannot
    // lead to a call through null. The virtual and PortAudio devices report with their own mutex
    // held, so an observer must not call write, reset or close on the device.
    if (QueueObserver observer = queue_observer.load(std::memory_order_relaxed)) observer(frames_ahead);
}

}  // namespace mixcore
