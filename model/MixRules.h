// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The arithmetic of mixing a note: the layer's pan window, the applied pan and volume of
// a note, and the volume argument of a paste. Each value is formed in double precision and
// rounded to single precision once, where it is stored.
#pragma once

namespace tabulon {

// The interval of applied pans into which a layer with pan P maps its notes' pans.
struct PanWindow {
    float low;
    float high;
    float width;  // high - low
};

PanWindow panWindowFor(float layerPan);
float appliedPanFor(float notePan, const PanWindow& window);
float appliedVolumeFor(float layerVolume, float noteVolume);
// The volume handed to the engine: volume x 100 as a 32-bit float.
float pasteVolumeFor(float volume);

}  // namespace tabulon
