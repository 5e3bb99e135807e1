// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A note's feel: its offset from its grid position, in ticks, held in the note's NormPos.
// -0.5 is half a tick early, +0.5 half a tick late, 0 (every note the grid alone places)
// exactly on the grid. The paste frame of a note and the time of a note in a MIDI file
// both come from here, so that every way of hearing a rhythm agrees.
#pragma once

#include <cstdint>

#include "NoteExpansion.h"

namespace tabulon {

class clsSongStructure;

inline constexpr float kEarliestFeel = -0.5f;
inline constexpr float kLatestFeel = 0.5f;

// The offset a stored NormPos stands for: clamped into -0.5..+0.5, not a number gives 0.
float clampFeel(float normPos);

// The offset in whole units of a grid whose tick is tickLength units long:
// round-half-even(feel x tickLength), the product in double precision.
int32_t feelOffset(float normPos, double tickLength);

// The feel of a note at one of the grid positions it sounds at: its own feel, and for a note
// repeating every tick in a rhythm that can swing, on an off-tick, its repeats' swing added
// (in double precision, rounded to single precision once, kept within half a tick). A note
// without repeat swing has its own feel everywhere, as every note written before.
float positionFeel(const clsNoteInfo& note, GridPosition at, int16_t ticksPerBeat);

// The length of one tick of the rhythm in frames, as the grid lays ticks out: the loop's
// length over its ticks, in double precision.
double framesPerTick(const clsSongStructure& song);

// The frame at which the loop plays a note's grid position: the position's frame plus the
// note's offset. A note moved before the loop's start wraps to the loop's end when the
// loop is seamless; with its tails cut it starts at frame 0, where the loop cuts it as it
// cuts any note. A feel of 0 gives the grid position's frame exactly.
int32_t notePasteFrame(const clsSongStructure& song, GridPosition at, float normPos, bool seamless);

}  // namespace tabulon
