// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The way from the device choice to the sound card. The program's engine links the real
// card (SoundCard.cpp: the desktop's sound server, or ALSA through PortAudio); a build
// without a sound card (the plugin) links NoSoundCard.cpp instead, where the card never
// opens, so it carries no audio API.
#pragma once

#include <memory>

#include "WaveDevice.h"

namespace mixcore {

enum class SoundCardRoute {
    either,        // the sound server where one answers, else ALSA
    sound_server,  // PulseAudio or PipeWire, in the server's own protocol
    alsa,          // ALSA's default device through PortAudio
};

// The card by that route, or null with wave_bad_device where there is none.
std::unique_ptr<WaveDevice> open_sound_card(SoundCardRoute route, const WaveFormat& format, CompletionHandler handler,
                                            void* context, WaveResult& result);
// Starts preparing the card on a thread of its own, so that the first Play finds it ready.
void prepare_sound_card(SoundCardRoute route);

}  // namespace mixcore
