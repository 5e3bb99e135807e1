// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A complete RIFF/WAVE image in the canonical 44-byte layout: mono, 16-bit PCM, 44100 Hz.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace soundgen {

std::vector<uint8_t> waveImage(std::span<const int16_t> samples);

}  // namespace soundgen
