// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Named WAVE resources: complete RIFF/WAVE images of the built-in instruments and the
// two beat clicks ("ACCENT", "REGULAR").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tabulon {

class WaveResourceProvider {
public:
    virtual ~WaveResourceProvider() = default;
    // The bytes of the resource with this name; empty when there is none. The bytes stay
    // valid as long as the provider lives.
    virtual std::span<const uint8_t> FindWave(std::string_view name) const = 0;
};

// The program's own sounds.
class BuiltinWaveResources : public WaveResourceProvider {
public:
    std::span<const uint8_t> FindWave(std::string_view name) const override;
};

// One shared instance of BuiltinWaveResources, the default wherever no provider is given.
const WaveResourceProvider& builtinWaveResources();

}  // namespace tabulon
