// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's named WAVE resources: one complete RIFF/WAVE image (mono, 16-bit PCM,
// 44100 Hz) per built-in instrument, named by its key, and the beat clicks "ACCENT" and
// "REGULAR". The images are synthesised at build time and embedded in this library.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tabulon {

struct Instrument {
    std::string_view key;      // resource name of its sound, e.g. "KICK3"
    std::string_view caption;  // menu text, e.g. "Kick Drum 2"
    std::string_view family;   // submenu caption, e.g. "Kick Drums"
};

// The 62 built-in instruments in menu order, grouped by family.
std::span<const Instrument> builtinInstruments();

// The menu caption of the instrument with key ("Kick Drum 2" for "KICK3"; letter case and
// trailing blanks are ignored); empty when no instrument has that key.
std::string_view instrumentCaption(std::string_view key);

// The WAV image named name (an instrument key, "ACCENT" or "REGULAR"; letter case is
// ignored as with platform resource names); empty when there is none.
std::span<const uint8_t> findWaveResource(std::string_view name);

}  // namespace tabulon
