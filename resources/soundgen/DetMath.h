// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Elementary functions built from IEEE basic operations only (+, -, *, /, sqrt, floor,
// ldexp), so that the generated sounds are the same bytes with every compiler and C
// library. Accuracy is near double precision over the ranges the synthesis uses.
#pragma once

namespace soundgen {

constexpr double kPi = 3.14159265358979323846;

// sin(2*pi*turns) and cos(2*pi*turns): phases are kept in turns to avoid large arguments.
double sinTurns(double turns);
double cosTurns(double turns);
double expDet(double x);
double tanhDet(double x);
// 10^(db/20)
double dbToGain(double db);
// Natural logarithm for positive x (used by measurements and the contact sheet).
double logDet(double x);

}  // namespace soundgen
