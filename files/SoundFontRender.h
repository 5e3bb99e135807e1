// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One key of a SoundFont's drum kit turned into a sample, offline: the SoundFont played by a
// synthesiser without an audio driver, the key struck once at full velocity on its own, dry
// (no reverb or chorus), 44100 Hz mono, until it has died away. Nothing here runs while the
// loop plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TrimmedImport.h"
#include "WaveImport.h"

namespace tabulon {

// The hit as an import gives it: a canonical 16-bit image, cut to maxDataBytes with the
// usual fade when the sound lasts longer (trimmed set). NotValid when the SoundFont cannot
// be loaded or the key makes no sound.
TrimmedImport RenderSoundFontKey(const std::string& path, int bank, int program, int key,
                                 int32_t maxDataBytes = kImportMaxDataBytes);

// The same for several keys of one preset, the SoundFont loaded once; one result per key.
std::vector<TrimmedImport> RenderSoundFontKeys(const std::string& path, int bank, int program,
                                               const std::vector<int>& keys,
                                               int32_t maxDataBytes = kImportMaxDataBytes);

}  // namespace tabulon
