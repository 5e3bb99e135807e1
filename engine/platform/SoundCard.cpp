// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundCard.h"

#include "PortAudioSession.h"
#include "SoundCardDevice.h"

namespace mixcore {

std::unique_ptr<WaveDevice> open_sound_card(const WaveFormat& format, CompletionHandler handler, void* context,
                                            WaveResult& result) {
    return SoundCardDevice::open(format, handler, context, result);
}

void prepare_sound_card() { PortAudioSession::prepare(); }

}  // namespace mixcore
