// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Loudness.h"

#include <algorithm>

#include "DetMath.h"

namespace soundgen {
namespace {

// A second-order section with its coefficients already divided by a0.
struct Section {
    double b0, b1, b2, a1, a2;
    void run(Buffer& b) const
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : b) {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
};

double tanOfHalfTurns(double hz) { return sinTurns(0.5 * hz / kRate) / cosTurns(0.5 * hz / kRate); }

// The head's high shelf: +4 dB above about 1.7 kHz.
Section shelf()
{
    const double k = tanOfHalfTurns(1681.974450955533);
    const double q = 0.7071752369554196;
    const double vh = dbToGain(3.999843853973347);
    const double vb = 1.2587209302325617;  // vh^0.4996667741545416
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// The ear's weak bass: a high-pass at 38 Hz.
Section bassCut()
{
    const double k = tanOfHalfTurns(38.13547087602444);
    const double q = 0.5003270373238773;
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

constexpr size_t kWindow = 17640;  // 400 ms
constexpr size_t kStep = 441;      // 10 ms

}  // namespace

Buffer kWeighted(const Buffer& b)
{
    Buffer out = b;
    out.resize(b.size() + kWindow, 0.0);  // the filters ring on after the sound
    shelf().run(out);
    bassCut().run(out);
    return out;
}

double momentaryLoudnessMax(const Buffer& b)
{
    const Buffer k = kWeighted(b);
    // Running sum of squares over each window.
    double best = 0.0;
    for (size_t start = 0; start < b.size(); start += kStep) {
        double sum = 0.0;
        for (size_t i = start; i < start + kWindow && i < k.size(); ++i)
            sum += k[i] * k[i];
        best = std::max(best, sum);
    }
    if (best <= 0.0)
        return -200.0;
    return -0.691 + 10.0 * logDet(best / kWindow) / 2.302585092994046;
}

}  // namespace soundgen
