// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A layer's sound design, held in the four effect fields of its record: how much of the
// sound is kept (Length, percent), and how strongly it is distorted, thickened by two
// chorus voices and smoothed (darkened). The defaults, which every layer holds until the
// user shapes it, leave the sound exactly as loaded.
#pragma once

#include <cstdint>

namespace tabulon {

struct SoundShape {
    static constexpr int16_t kMinLength = 5;
    static constexpr int16_t kMaxLength = 100;
    static constexpr int16_t kMaxAmount = 100;  // Distortion, Chorus, NoiseReduction: 0..100

    int16_t Length = kMaxLength;
    int16_t Distortion = 0;
    int16_t Chorus = 0;
    int16_t NoiseReduction = 0;

    // Every value brought into its range (Length 5..100, the others 0..100).
    SoundShape Clamped() const;
    // The defaults: the layer pastes its sample as loaded.
    bool IsPlain() const { return *this == SoundShape{}; }

    bool operator==(const SoundShape&) const = default;
};

}  // namespace tabulon
