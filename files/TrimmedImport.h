// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A sound longer than an imported sound may last is taken up to the limit and ends in a
// short fade, instead of being refused: kit samples such as long cymbals, and long files
// the user imports, become usable at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WaveImport.h"

namespace tabulon {

// The fade at the cut, in frames (10 ms at 44100 Hz).
inline constexpr int32_t kTrimFadeFrames = 441;

struct TrimmedImport {
    WaveImportResult result;
    bool trimmed = false;  // the sound was cut to fit
};

// ImportWaveFile, but a file too long for maxDataBytes is read whole (up to a sanity
// bound) and cut to fit.
TrimmedImport ImportWaveFileTrimmed(const std::string& path, int32_t maxDataBytes = kImportMaxDataBytes);

// Cuts a canonical 16-bit image to at most maxDataBytes of whole frames, the last
// kTrimFadeFrames fading linearly to silence. False (image untouched) for other images.
bool TrimWaveImage(std::vector<uint8_t>& image, int32_t maxDataBytes);

// What the user is told once when a sound was cut.
std::string TrimmedImportText(const std::string& fileName, int32_t maxDataBytes, int channels);

}  // namespace tabulon
