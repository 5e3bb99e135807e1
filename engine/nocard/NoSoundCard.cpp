// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine without a sound card: it renders and exports, and a device other than the
// virtual one never opens.
#include "platform/SoundCard.h"

namespace mixcore {

std::unique_ptr<WaveDevice> open_sound_card(SoundCardRoute, const WaveFormat&, CompletionHandler, void*,
                                            WaveResult& result) {
    result = wave_bad_device;
    return nullptr;
}

void prepare_sound_card(SoundCardRoute) {}

}  // namespace mixcore
