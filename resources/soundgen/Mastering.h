// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Turns a synthesised buffer into finished 16-bit samples: no DC, the wanted level, a
// length that ends once the sound has died away, and a silent last 5 ms.
//
// The level is set by loudness, so that layers at the same volume sound about as loud as
// the drums of a real kit do; a sound too spiky to reach that loudness stops at the peak
// ceiling. Without a loudness the peak is set to the ceiling (the beat clicks).
#pragma once

#include <cstdint>
#include <vector>

#include "SynthKit.h"

namespace soundgen {

struct MasteringReport {
    double cutLevelDb = -200.0;  // level where the buffer ended, when it was still sounding
};

struct Level {
    double peakDb = -0.5;          // the highest the peak may be
    double loudnessLufs = 0.0;     // 0: none, the peak sits at peakDb
};

// The loudness every instrument is mastered to, in LUFS (K-weighted, loudest 400 ms).
inline constexpr double kKitLoudnessLufs = -18.0;

std::vector<int16_t> master(Buffer sound, Level level, MasteringReport* report = nullptr);

}  // namespace soundgen
