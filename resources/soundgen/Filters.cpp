// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Filters.h"

#include "DetMath.h"

namespace soundgen {

// Dividing by a0 here spares process a division per sample.
Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0)
{
}

Biquad Biquad::lowpass(double hz, double q)
{
    // hz / kRate is the phase advance per sample in turns, so 11025 Hz gives 0.25 and c = 0.
    const double c = cosTurns(hz / kRate);
    const double alpha = sinTurns(hz / kRate) / (2.0 * q);
    return Biquad((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::highpass(double hz, double q)
{
    const double c = cosTurns(hz / kRate);
    const double alpha = sinTurns(hz / kRate) / (2.0 * q);
    // The b coefficients sum to zero, so a constant offset is removed.
    return Biquad((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::bandpass(double hz, double q)
{
    const double c = cosTurns(hz / kRate);
    const double alpha = sinTurns(hz / kRate) / (2.0 * q);
    return Biquad(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::peak(double hz, double q, double db)
{
    // Half the decibels, because a acts in both numerator and denominator and the centre gain is a
    // squared. At 0 dB the two match and the signal passes unchanged.
    const double a = dbToGain(db / 2.0);
    const double c = cosTurns(hz / kRate);
    const double alpha = sinTurns(hz / kRate) / (2.0 * q);
    return Biquad(1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c,
                  1.0 - alpha / a);
}

// For positive hz, k_ lies between 0 and 1, so the output never overshoots its input; 1000 Hz
// gives about 0.133.
OnePole::OnePole(double hz) : k_(1.0 - expDet(-2.0 * kPi * hz / kRate)) {}

}  // namespace soundgen
