// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A loop resampled to another rate as a loop: the converter runs over the loop three times
// and the middle pass is kept, so the filter sees the loop's end before its start and the
// join stays seamless. The converter's delay is taken out: frame i of the result is the
// loop at time i / outputRate, as frame i of the source is at i / inputRate.
#pragma once

#include <cstdint>
#include <vector>

namespace mixcore {

// Interleaved float frames of `channels` channels; frames == source.size() / channels.
// Returns round(frames x outputRate / inputRate) frames. The source itself when the rates
// are equal. Throws std::runtime_error when the converter fails.
std::vector<float> resampleLoop(const std::vector<float>& source, int channels, double inputRate,
                                double outputRate);

}  // namespace mixcore
