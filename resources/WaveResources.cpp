// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaveResources.h"

#include <cstddef>

// The generated images, one after another, assembled into the library from the
// generator's output (see WaveBlob.S.in).
extern "C" const uint8_t tabulon_wave_blob[];

namespace tabulon {
namespace {

struct WaveEntry {
    std::string_view name;
    size_t offset;
    size_t size;
};

// Written by the sound generator: one {name, offset, size} line per image.
constexpr WaveEntry kWaves[] = {
#include "WaveIndex.inc"
};

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

std::span<const uint8_t> findWaveResource(std::string_view name)
{
    for (const WaveEntry& w : kWaves)
        if (sameNameIgnoringCase(w.name, name))
            return {tabulon_wave_blob + w.offset, w.size};
    return {};
}

}  // namespace tabulon
