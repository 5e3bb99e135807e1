// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How loud a sound is to the ear, as broadcasting measures it: K-weighting (a high shelf
// for the head and a high-pass for the ear's weak bass), then the mean square over 400 ms
// windows. A drum hit is shorter than a window, so its loudness is that of its loudest
// window. Plain IEEE arithmetic only, so the kit's levels are the same on every build.
#pragma once

#include "SynthKit.h"

namespace soundgen {

// Loudest 400 ms window (10 ms apart, the sound followed by silence), in LUFS; -200 for
// silence.
double momentaryLoudnessMax(const Buffer& b);

// The sound's K-weighted signal, for measurements that filter it further.
Buffer kWeighted(const Buffer& b);

}  // namespace soundgen
