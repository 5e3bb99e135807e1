// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundCard.h"

#include <mutex>

#include "PortAudioSession.h"
#include "PulseDevice.h"
#include "SoundCardDevice.h"

namespace mixcore {

namespace {

// SoundCardDevice::open takes the same mutex around the same call, so a Play that arrives while
// this one runs waits for it. The returned index is not needed here.
void initialise_portaudio() {
    std::lock_guard session(PortAudioSession::mutex());
    PortAudioSession::default_output();
}

}  // namespace

std::unique_ptr<WaveDevice> open_sound_card(SoundCardRoute route, const WaveFormat& format, CompletionHandler handler,
                                            void* context, WaveResult& result) {
    switch (route) {
    case SoundCardRoute::either:
        // A failed attempt here may leave an error in result, but SoundCardDevice::open sets
        // result wherever it returns, so the caller sees the outcome of the second attempt.
        if (auto device = PulseDevice::open(format, handler, context, result)) return device;
        return SoundCardDevice::open(format, handler, context, result);
    case SoundCardRoute::sound_server:
        return PulseDevice::open(format, handler, context, result);
    case SoundCardRoute::alsa:
        break;
    }
    return SoundCardDevice::open(format, handler, context, result);
}

void prepare_sound_card(SoundCardRoute route) {
    switch (route) {
    case SoundCardRoute::either:
        PulseSession::prepare(initialise_portaudio);  // PortAudio only where no server answers
        return;
    case SoundCardRoute::sound_server:
        // With no fallback, a missing server leaves PortAudio untouched, as open_sound_card never
        // turns to it on this route.
        PulseSession::prepare(nullptr);
        return;
    case SoundCardRoute::alsa:
        break;
    }
    PortAudioSession::prepare();
}

}  // namespace mixcore
