// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The preview of a sample as the loop plays it: one note alone at full volume, centred, at
// the sample's own pitch. The note is pasted with the loop's gain and pan law, the loudest
// value is brought to 90 % of full scale as play_start does for a loop, and the values are
// converted as a playback chunk converts them. A mono sample thus becomes equal left and
// right values, and every preview has the loop's own format: two channels at 44100 Hz.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "EngineState.h"
#include "PasteGains.h"
#include "SinglePrecision.h"

using mixcore::engine;
using mixcore::to_single;

namespace {

// The value a paste adds for one sample value: truncated toward zero, held inside int32.
int32_t pasted(int16_t sample, double gain) {
    const double x = double(sample) * gain;
    if (!(x == x)) return 0;
    return int32_t(std::clamp(x, -2147483647.0, 2147483647.0));
}

// As playback stores a mixed value: truncated, low 16 bits kept.
int16_t played(int32_t mixed, float gain) {
    const auto whole = static_cast<int64_t>((long double)mixed * (long double)gain);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFFu));
}

}  // namespace

extern "C" {

int32_t preview_note(const int16_t* samples, int32_t count, int16_t channels, int16_t* dest) {
    try {
        if (samples == nullptr || count <= 0 || (channels != 1 && channels != 2)) return 0;
        const bool stereo = channels == 2;
        const int64_t frames = stereo ? count / 2 : count;
        const int64_t values = 2 * frames;
        if (frames == 0 || values > INT32_MAX) return 0;
        if (dest == nullptr) return int32_t(values);

        auto& e = engine();
        const mixcore::PanGains g = mixcore::paste_gains(e.volume_multiple, 0.0f, channels);
        std::vector<int32_t> mixed(static_cast<size_t>(values));
        int64_t peak = 0;
        for (int64_t i = 0; i < frames; ++i) {
            mixed[2 * i] = pasted(samples[stereo ? 2 * i : i], g.left);
            mixed[2 * i + 1] = pasted(samples[stereo ? 2 * i + 1 : i], g.right);
            peak = std::max({peak, std::abs(int64_t(mixed[2 * i])), std::abs(int64_t(mixed[2 * i + 1]))});
        }
        const float scale = peak == 0 ? 0.9f : to_single(32768.0 / double(peak) * 0.9);
        const float gain = to_single(double(e.volume_squared) * double(scale));
        for (int64_t i = 0; i < values; ++i) dest[i] = played(mixed[i], gain);
        return int32_t(values);
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
