// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DetMath.h"

#include <cmath>

namespace soundgen {
namespace {

// sin(x) for |x| <= pi/2 by its Taylor series (error below 1e-13 there).
double sinSeries(double x)
{
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int k = 1; k <= 9; ++k) {
        // Each pass raises the odd power by two: k = 1 turns x into -x^3/6.
        term = -term * x2 / ((2.0 * k) * (2.0 * k + 1.0));
        sum = sum + term;
    }
    return sum;
}

}  // namespace

double sinTurns(double turns)
{
    double s = turns - std::floor(turns + 0.5);  // [-0.5, 0.5)
    // Sine mirrors about a quarter turn, so folding keeps |s| within 0.25, the pi/2 that sinSeries
    // needs. 0.7 turns wraps to -0.3, then folds to -0.2.
    if (s > 0.25)
        s = 0.5 - s;
    else if (s < -0.25)
        s = -0.5 - s;
    return sinSeries(s * (2.0 * kPi));
}

double cosTurns(double turns) { return sinTurns(turns + 0.25); }

double expDet(double x)
{
    if (x < -700.0)
        return 0.0;
    if (x > 700.0)
        x = 700.0;
    constexpr double invLn2 = 1.4426950408889634074;
    constexpr double ln2Hi = 6.93147180369123816490e-01;  // exact in 32 bits of mantissa
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    // Splits x into k ln 2 + r, so the series sees only a small r and ldexp supplies 2^k. For x =
    // 1, k is 1 and r about 0.307.
    const double k = std::floor(x * invLn2 + 0.5);
    const double r = (x - k * ln2Hi) - k * ln2Lo;  // |r| <= 0.35
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 14; ++n) {
        term = term * r / n;
        sum = sum + term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

double tanhDet(double x)
{
    const double a = x < 0.0 ? -x : x;
    // Past 20, tanh differs from 1 by less than a double can resolve.
    if (a > 20.0)
        return x < 0.0 ? -1.0 : 1.0;
    const double e = expDet(-2.0 * a);
    const double t = (1.0 - e) / (1.0 + e);
    return x < 0.0 ? -t : t;
}

double dbToGain(double db) { return expDet(db * (2.302585092994045684 / 20.0)); }

double logDet(double x)
{
    // The negated test also catches NaN, which x <= 0.0 would let through.
    if (!(x > 0.0))
        return -745.0;
    int e = 0;
    // x = m * 2^e, so 8 gives m = 0.5 and e = 4, and the result is 4 ln 2 - ln 2.
    const double m = std::frexp(x, &e);  // m in [0.5, 1)
    // log(m) = 2 atanh((m - 1) / (m + 1)), a fast series for m near 1.
    const double z = (m - 1.0) / (m + 1.0);
    const double z2 = z * z;
    double term = z;
    double sum = 0.0;
    for (int k = 0; k < 30; ++k) {
        sum = sum + term / (2.0 * k + 1.0);
        term = term * z2;
    }
    return 2.0 * sum + e * 0.69314718055994530942;
}

}  // namespace soundgen
