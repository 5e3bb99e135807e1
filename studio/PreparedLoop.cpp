// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreparedLoop.h"

#include <cmath>

namespace studio {

// Reads a stereo pass between its frames; frameOf turns a beat into the position sampleAt takes.
float sampleAt(const std::vector<float>& frames, size_t n, double at, int c) {
    const double whole = std::floor(at);
    const float t = float(at - whole);
    // at may run past the pass's end but must not be negative; n must be above 0.
    size_t i1 = size_t(whole) % n;
    // Adding n - 1 steps back without going below zero: n = 4, i1 = 0 gives i0 = 3.
    const size_t i0 = (i1 + n - 1) % n, i2 = (i1 + 1) % n, i3 = (i1 + 2) % n;
    const float y0 = frames[2 * i0 + c], y1 = frames[2 * i1 + c], y2 = frames[2 * i2 + c], y3 = frames[2 * i3 + c];
    const float a = -0.5f * y0 + 1.5f * y1 - 1.5f * y2 + 0.5f * y3;
    const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float d = -0.5f * y0 + 0.5f * y2;
    return ((a * t + b) * t + d) * t + y1;
}

double frameOf(const PreparedLoop& loop, double beat) { return beat / loop.beats * double(loop.frames.size() / 2); }

}  // namespace studio
