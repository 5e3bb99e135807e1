// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Canonical RIFF/WAVE images for tests: PCM of a chosen shape with a deterministic tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabulon::testing {

// frames frames of a decaying tone whose pitch depends on seed, so that every seed gives
// different bytes.
std::vector<uint8_t> makeWave(int frames, int seed = 1, int16_t channels = 1, int32_t rate = 44100,
                              int16_t bits = 16);

// A wave image with dataBytes bytes of sample data (16-bit mono at 44100 Hz).
std::vector<uint8_t> makeWaveOfDataSize(int32_t dataBytes, int seed = 1);

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);

}  // namespace tabulon::testing
