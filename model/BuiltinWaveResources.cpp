// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaveResourceProvider.h"

#include "WaveResources.h"

namespace tabulon {

// Answers wave lookups by name from findWaveResource and offers one shared provider.
std::span<const uint8_t> BuiltinWaveResources::FindWave(std::string_view name) const {
    return findWaveResource(name);
}

const WaveResourceProvider& builtinWaveResources() {
    // Built on the first call and kept until the program ends.
    static const BuiltinWaveResources instance;
    return instance;
}

}  // namespace tabulon
