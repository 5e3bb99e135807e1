// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaveImages.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tabulon::testing {

namespace {

// Overwrites bytes in place, so the vector must already reach at + 1.
void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> makeWave(int frames, int seed, int16_t channels, int32_t rate, int16_t bits) {
    const int bytesPerSample = bits / 8;
    // The size fields and the allocation all derive from this: 1500 mono frames of 16 bits give
    // 3000 bytes.
    const int32_t dataBytes = frames * channels * bytesPerSample;
    std::vector<uint8_t> out(44 + size_t(dataBytes), 0);
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const size_t tagAt[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) out[tagAt[i] + c] = uint8_t(tags[i][c]);
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, hence 36.
    put32(out, 4, uint32_t(dataBytes + 36));
    put32(out, 16, 16);
    put16(out, 20, 1);
    put16(out, 22, uint16_t(channels));
    put32(out, 24, uint32_t(rate));
    put32(out, 28, uint32_t(rate * channels * bytesPerSample));
    put16(out, 32, uint16_t(channels * bytesPerSample));
    put16(out, 34, uint16_t(bits));
    put32(out, 40, uint32_t(dataBytes));

    // Phase advance per frame: seed 1 gives 147 Hz, seed 3 gives 221 Hz.
    const double step = 2.0 * 3.141592653589793 * (110.0 + 37.0 * seed) / rate;
    size_t at = 44;
    for (int f = 0; f < frames; ++f) {
        const double envelope = std::exp(-3.0 * f / (frames > 0 ? frames : 1));
        for (int c = 0; c < channels; ++c) {
            // Adding c shifts each channel's phase by one radian, so swapped or merged channels
            // would show.
            const double v = std::sin(step * f + c) * envelope * 0.8;
            if (bits == 16) {
                put16(out, at, uint16_t(int16_t(std::lround(v * 32767))));
                at += 2;
            } else {
                // WAV stores 8-bit samples unsigned around 128; with the peak at 0.8 they stay
                // between 26 and 230.
                out[at++] = uint8_t(128 + std::lround(v * 127));
            }
        }
    }
    return out;
}

std::vector<uint8_t> makeWaveOfDataSize(int32_t dataBytes, int seed) {
    // A 16-bit mono frame takes two bytes, so dataBytes should be even: 3000 gives 1500 frames.
    return makeWave(dataBytes / 2, seed);
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers both
    // opening and writing.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // The iterators copy raw bytes up to the end of the file; an empty file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tabulon::testing
