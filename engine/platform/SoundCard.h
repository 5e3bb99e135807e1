// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The way from the device choice to the sound card. The program's engine links the
// PortAudio card (SoundCard.cpp); a build without a sound card (the plugin) links
// NoSoundCard.cpp instead, where the card never opens, so it carries no audio API.
#pragma once

#include <memory>

#include "WaveDevice.h"

namespace mixcore {

// SoundCardDevice::open, or null with wave_bad_device where there is no card.
std::unique_ptr<WaveDevice> open_sound_card(const WaveFormat& format, CompletionHandler handler, void* context,
                                            WaveResult& result);
// Starts preparing the card on a thread of its own (PortAudioSession::prepare).
void prepare_sound_card();

}  // namespace mixcore
