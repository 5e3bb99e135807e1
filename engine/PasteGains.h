// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The left and right gains of one paste (gain law and constant-power pan law), shared by
// the loop's pasting and the preview of a note.
#pragma once

#include <cstdint>

namespace mixcore {

struct PanGains {
    double left = 0;
    double right = 0;
};

// Each gain rounded to single precision once; negated for a negative volume.
PanGains paste_gains(float volume, float pan, int16_t channels);

}  // namespace mixcore
