// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Swing: in a rhythm of 4 ticks a beat, the notes on the second and fourth tick of each
// beat (the off-ticks) played late by a share of a tick. It lives in the notes' feel
// (NormPos), so a rhythm needs no field of its own for it: its swing is the feel most of
// its off-tick notes share.
#pragma once

#include <cstdint>
#include <span>

namespace tabulon {

class clsNoteInfo;
class clsTrack;

inline constexpr int16_t kMaxSwingPercent = 50;

// Whether a rhythm of this many ticks a beat can swing (4 ticks a beat).
bool RhythmCanSwing(int16_t ticksPerBeat);
// Whether a tick is an off-tick (2 or 4) of a rhythm that can swing; whether a note sits
// on one.
bool IsOffTick(int16_t tick, int16_t ticksPerBeat);
bool OnOffTick(const clsNoteInfo& note, int16_t ticksPerBeat);
// The feel of a swing of percent: percent / 100 in single precision.
float SwingFeel(int16_t percent);

// The rhythm's swing in percent (0..50): the most common feel among the off-tick notes of
// every layer (notes under review left out; a note repeating every tick counts once, with
// the feel of its off-tick repeats), as a whole percentage rounded half to even
// and kept within 0..50; on a tie the smaller feel; 0 when there is no off-tick note or
// the rhythm cannot swing.
int16_t RhythmSwing(std::span<clsTrack* const> layers, int16_t ticksPerBeat);

// Whether some note of the layers (notes under review left out) sounds on an off-tick, so
// that the notes show the rhythm's swing.
bool NotesShowSwing(std::span<clsTrack* const> layers, int16_t ticksPerBeat);

// The number of the layer's notes whose feel ApplySwing would change.
int SwingChanges(const clsTrack& layer, int16_t ticksPerBeat, int16_t percent);

// Sets the feel of every note of the layer (notes under review left out): SwingFeel
// (percent) on the off-ticks, 0 on the others, so that a per-note feel is replaced; a note
// repeating every tick gets feel 0 and percent as the swing of its repeats, so that its
// off-tick repeats swing and the others stay on the grid. Notes
// in the mix move in it. Nothing happens when the rhythm cannot swing. Returns the number
// of notes whose feel changed.
int ApplySwing(clsTrack& layer, int16_t ticksPerBeat, int16_t percent);

}  // namespace tabulon
