// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The drum kit of a SoundFont (.sf2): its percussion preset (bank 128, program 0, else the
// lowest program in bank 128) and the keys that preset sounds, each key an instrument named
// after its General MIDI percussion sound. Only the file's structure is read here, not its
// sample data, so listing the SoundFonts on the machine stays quick; the sounds themselves
// are rendered when an instrument is chosen (SoundFontRender.h).
#pragma once

#include <string>
#include <vector>

#include "DrumKits.h"

namespace tabulon {

// The percussion bank of a SoundFont.
inline constexpr int kSoundFontDrumBank = 128;

// Reads the SoundFont at path. A file that is not a SoundFont, ends early, points outside
// its own tables or has no percussion preset sounding any key is an error.
DrumKitReadResult ReadSoundFontKit(const std::string& path);

// The name of a percussion key: its General MIDI sound (27..87), else "Key N".
std::string PercussionKeyName(int key);

// The folders where SoundFonts are installed: the system's, then the user's data folder
// (xdgDataHome empty means ~/.local/share).
std::vector<std::string> SoundFontRoots(const std::string& home, const std::string& xdgDataHome);

}  // namespace tabulon
