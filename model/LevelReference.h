// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The steady level's reference (the engine's SteadyLevel.h): what the loop's level rests
// on, from the layers heard alone, never from their notes, so that adding, removing or
// changing a note leaves every other note's level as it was. Each layer counts with the
// peak its sound reaches in the loop for a full note at the layer's volume, in the centre
// (its shaped sample's loudest value x the paste's loudness x the centre pan gain); the
// reference is the power sum of those peaks, sqrt(sum of squares), rounded half to even.
// One layer alone then plays a full note as loud as the peak mode plays it; several layers
// play a little below the loudest moment they could reach together, and the limiter holds
// what passes full scale.
#pragma once

#include <cstdint>
#include <span>

namespace tabulon {

class clsTrack;

// The reference of the layers heard (a muted layer is left out by the caller); 1 when none
// has a sound.
int32_t steadyLevelReference(std::span<const clsTrack* const> heard);

}  // namespace tabulon
