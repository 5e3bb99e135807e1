#include "MixRules.h"

namespace tabulon {

PanWindow panWindowFor(float layerPan) {
    PanWindow w;
    if (layerPan > 0.0f) {
        w.low = float(2.0 * double(layerPan) - 1.0);
        w.high = 1.0f;
    } else {
        w.low = -1.0f;
        w.high = float(2.0 * double(layerPan) + 1.0);
    }
    w.width = float(double(w.high) - double(w.low));
    return w;
}

float appliedPanFor(float notePan, const PanWindow& window) {
    return float((double(notePan) + 1.0) / 2.0 * double(window.width) + double(window.low));
}

float appliedVolumeFor(float layerVolume, float noteVolume) {
    return float(double(layerVolume) * double(noteVolume));
}

float pasteVolumeFor(float volume) { return float(double(volume) * 100.0); }

}  // namespace tabulon
