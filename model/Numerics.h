// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The model's numeric rules: round-half-to-even conversion in double precision, 16- and
// 32-bit integer arithmetic that raises an overflow error instead of wrapping, and the
// clamps of volumes and pans.
#pragma once

#include <cstdint>

namespace tabulon {

// Nearest int32, ties to even (5512.5 -> 5512, 16537.5 -> 16538). Throws OverflowError
// for a value that is not a number or lies outside the int32 range.
int32_t roundHalfEven(double x);

// Products of 16- and 32-bit integers; OverflowError when the result does not fit.
int16_t checkedMul16(int16_t a, int16_t b);
int32_t checkedMul32(int32_t a, int32_t b);

// 0..1; below 0 or not a number gives 0.
float clampVolume(float v);
// -1..1; below -1 or not a number gives -1.
float clampPan(float p);

}  // namespace tabulon
