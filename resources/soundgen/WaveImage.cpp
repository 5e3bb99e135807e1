// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaveImage.h"

#include <cstring>

namespace soundgen {
namespace {

// Builds the WAV in one buffer sized up front, a 44-byte header and then the samples, writing
// numbers byte by byte, lowest first, so the result doesn't depend on the machine's byte order.
void put16(uint8_t* at, uint32_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* at, uint32_t v)
{
    put16(at, v & 0xFFFFu);
    put16(at + 2, v >> 16);
}

}  // namespace

std::vector<uint8_t> waveImage(std::span<const int16_t> samples)
{
    constexpr uint32_t rate = 44100;
    constexpr uint32_t channels = 1;
    constexpr uint32_t bits = 16;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);

    std::vector<uint8_t> out(44 + dataBytes);
    uint8_t* h = out.data();
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the tag and this field, 8 of the 44 header bytes.
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, channels);
    put32(h + 24, rate);
    put32(h + 28, rate * channels * bits / 8);
    put16(h + 32, channels * bits / 8);
    put16(h + 34, bits);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
    // The cast keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF.
    for (size_t i = 0; i < samples.size(); ++i)
        put16(h + 44 + 2 * i, static_cast<uint16_t>(samples[i]));
    return out;
}

}  // namespace soundgen
