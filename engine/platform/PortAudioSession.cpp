// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PortAudioSession.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#include <thread>

namespace mixcore {

namespace {

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void ignore_jack_message(const char*) {}

// JACK's client library (loaded with PortAudio, and by ALSA's jack plugin while devices are
// probed) prints every failed connection to stderr. Where it is present, its message
// printers are replaced by silent ones; it is looked up, not linked, since not every
// PortAudio build uses it.
void silence_jack() {
    using SetPrinter = void (*)(void (*)(const char*));
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
        if (auto set = reinterpret_cast<SetPrinter>(dlsym(RTLD_DEFAULT, name))) set(ignore_jack_message);
    }
}

bool initialised = false;

}  // namespace

std::mutex& PortAudioSession::mutex() {
    static std::mutex session_mutex;
    return session_mutex;
}

void PortAudioSession::prepare() {
    // Joined at exit, so the process never ends in the middle of PortAudio's set-up.
    struct Preparation {
        std::thread thread{[] {
            std::lock_guard session(PortAudioSession::mutex());
            PortAudioSession::default_output();
        }};
        ~Preparation() { thread.join(); }
    };
    try {
        static Preparation preparation;
    } catch (...) {
        // No thread: the first open initialises PortAudio itself.
    }
}

PaDeviceIndex PortAudioSession::default_output() {
    // Caller holds mutex().
    if (!initialised) {
        setenv("JACK_NO_START_SERVER", "1", 0);
        snd_lib_error_set_handler(ignore_alsa_error);
        silence_jack();
        if (Pa_Initialize() != paNoError) return paNoDevice;
        initialised = true;
    }
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice || Pa_GetDeviceInfo(device) == nullptr) {
        Pa_Terminate();
        initialised = false;
        return paNoDevice;
    }
    return device;
}

}  // namespace mixcore
