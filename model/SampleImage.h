// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Converting a complete RIFF/WAVE image into a prepared sample: 16-bit values at 44100
// frames per second, interleaved when the sample has two channels.
#pragma once

#include <cstdint>
#include <vector>

namespace tabulon {

struct PreparedSample {
    std::vector<int16_t> data;
    int16_t channels = 0;
};

// Checks the image against the bytes actually held and converts it. Returns 0 and fills
// out, or the engine's header code (out untouched). Never reads past length.
int32_t prepareSample(const uint8_t* image, int64_t length, PreparedSample& out);

}  // namespace tabulon
