// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Eight stereo lanes of the one-frame feedback line (OneFrameLanes.h) advanced side by side
// with 256-bit integer instructions, when the processor has them.
#pragma once

#include <cstdint>

#include "EffectKernels.h"

namespace mixcore {

constexpr int kWideLanes = 8;

// Whether lanes_wide can run this gain here: AVX2, and |gain| < 1 with 1 .. 31 fraction bits.
bool lanes_wide_usable(effects::ExactGain gain);

// Lane j runs frames first[j] .. first[j] + steps - 1 of the interleaved stereo `values`, from
// source[2 j + c] (channel c), value[t] = trunc(value[t - 1] x gain + values[t]); the new
// values are written back when `store`, and source ends with each lane's last values.
void lanes_wide(int32_t* values, const int64_t* first, int64_t steps, int32_t* source, effects::ExactGain gain,
                bool store);

}  // namespace mixcore
