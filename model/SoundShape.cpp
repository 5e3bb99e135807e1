// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoundShape.h"

#include <algorithm>

namespace tabulon {

// Builds a clamped copy and leaves the original as it is, so a Length of 0 becomes 5 and a Chorus
// of 130 becomes 100.
SoundShape SoundShape::Clamped() const {
    SoundShape c;
    c.Length = std::clamp(Length, kMinLength, kMaxLength);
    c.Distortion = std::clamp<int16_t>(Distortion, 0, kMaxAmount);
    c.Chorus = std::clamp<int16_t>(Chorus, 0, kMaxAmount);
    c.NoiseReduction = std::clamp<int16_t>(NoiseReduction, 0, kMaxAmount);
    return c;
}

}  // namespace tabulon
