// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MixRules.h"

#include "SinglePrecision.h"

namespace tabulon {

using mixcore::to_single;

// Turns layer and note settings into the single-precision pan and volume values of a paste. The
// window from panWindowFor is what appliedPanFor maps a note through.
PanWindow panWindowFor(float layerPan) {
    PanWindow w;
    if (layerPan > 0.0f) {
        // A layer pan of 0.5 gives the window 0..1, in which a centred note lands at 0.5.
        w.low = to_single(2.0 * double(layerPan) - 1.0);
        w.high = 1.0f;
    } else {
        w.low = -1.0f;
        w.high = to_single(2.0 * double(layerPan) + 1.0);
    }
    w.width = to_single(double(w.high) - double(w.low));
    return w;
}

float appliedPanFor(float notePan, const PanWindow& window) {
    return to_single((double(notePan) + 1.0) / 2.0 * double(window.width) + double(window.low));
}

float appliedVolumeFor(float layerVolume, float noteVolume) {
    return to_single(double(layerVolume) * double(noteVolume));
}

float pasteVolumeFor(float volume) { return to_single(double(volume) * 100.0); }

}  // namespace tabulon
