// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Sound files for import tests, written through libsndfile: a sine on each channel (the
// right one at twice the left one's frequency), in any format libsndfile writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabulon::testing {

struct SineFile {
    int format;           // libsndfile SF_FORMAT_* major | subtype
    int rate;             // frames per second
    int channels;         // 1 or 2
    int frames;
    double frequency = 441.0;  // of the left channel
    bool withInfoChunk = false;  // a LIST chunk with a title before the data
};

// Writes the file; throws std::runtime_error when libsndfile refuses.
void writeSineFile(const std::string& path, const SineFile& sine);

// Writes interleaved float values as they are (no clipping) in a libsndfile format.
void writeFloatFile(const std::string& path, int format, int rate, int channels, std::span<const float> values);

// Upward zero crossings of one channel of interleaved 16-bit values.
int upwardCrossings(std::span<const int16_t> values, int channels, int channel);

// The 16-bit values after the 44-byte header of a canonical image.
std::vector<int16_t> canonicalValues(std::span<const uint8_t> image);

}  // namespace tabulon::testing
