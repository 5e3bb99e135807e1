// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevelReference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "MixRules.h"
#include "Numerics.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon {

int32_t steadyLevelReference(std::span<const clsTrack* const> heard) {
    constexpr double kCentreGain = 0.70710678;  // the pan law's gain in the centre
    constexpr float kVolumeMultiple = 100.0f;   // the divisor of paste volumes the program sets
    double sum = 0.0;
    for (const clsTrack* track : heard) {
        if (track == nullptr || !track->SampleLoaded()) continue;
        int peak = 0;
        for (int16_t v : track->ShapedData()) peak = std::max(peak, std::abs(int(v)));
        const double loudness = paste_loudness(pasteVolumeFor(track->Volume()), kVolumeMultiple);
        // A mono sample's gain is halved per channel, as the paste halves it.
        const double full = double(peak) * loudness * kCentreGain * double(track->ShapedChannels()) * 0.5;
        sum += full * full;
    }
    const double reference = std::sqrt(sum);
    if (!(reference >= 1.0)) return 1;
    return reference > 2.0e9 ? int32_t(2000000000) : roundHalfEven(reference);
}

}  // namespace tabulon
