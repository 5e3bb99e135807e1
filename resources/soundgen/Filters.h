// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Second-order sections (the usual audio cookbook designs) and a one-pole smoother.
#pragma once

namespace soundgen {

constexpr double kRate = 44100.0;

class Biquad {
public:
    static Biquad lowpass(double hz, double q);
    static Biquad highpass(double hz, double q);
    // Band-pass with 0 dB gain at the centre.
    static Biquad bandpass(double hz, double q);
    // Peaking boost or cut by db at hz.
    static Biquad peak(double hz, double q, double db);

    double process(double x)
    {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// y += k (x - y): a gentle one-pole low-pass whose coefficient is given by a corner in Hz.
class OnePole {
public:
    explicit OnePole(double hz);
    double process(double x)
    {
        y_ = y_ + k_ * (x - y_);
        return y_;
    }

private:
    double k_;
    double y_ = 0;
};

}  // namespace soundgen
