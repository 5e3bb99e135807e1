// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NoteFeel.h"

#include <cmath>

#include "Numerics.h"
#include "SinglePrecision.h"
#include "Swing.h"
#include "clsSongStructure.h"

namespace tabulon {

// Places a note relative to its grid position: positionFeel joins the note's own feel and its
// swing, feelOffset scales a feel to whole units, and notePasteFrame adds that offset to the
// grid's frame. Offsets are taken from a clamped feel, so a stray stored value moves a note by
// half a tick at most.
float clampFeel(float normPos) {
    if (std::isnan(normPos)) return 0.0f;
    if (normPos < kEarliestFeel) return kEarliestFeel;
    if (normPos > kLatestFeel) return kLatestFeel;
    return normPos;
}

int32_t feelOffset(float normPos, double tickLength) {
    const float feel = clampFeel(normPos);
    if (feel == 0.0f) return 0;
    return roundHalfEven(double(feel) * tickLength);
}

float positionFeel(const clsNoteInfo& note, GridPosition at, int16_t ticksPerBeat) {
    const int16_t swing = note.AllTicks() ? note.RepeatSwing() : int16_t(0);
    if (swing == 0 || !IsOffTick(at.tick, ticksPerBeat)) return note.NormPos();
    // The sum can leave the range even when both parts are inside it: 0.4 + 0.3 ends at 0.5.
    return clampFeel(mixcore::to_single(double(clampFeel(note.NormPos())) + double(SwingFeel(swing))));
}

double framesPerTick(const clsSongStructure& song) {
    const int16_t ticksInLoop = checkedMul16(checkedMul16(song.BeatsPerBar(), song.Bars()), song.TicksPerBeat());
    return double(song.LoopLength()) / double(ticksInLoop);
}

int32_t notePasteFrame(const clsSongStructure& song, GridPosition at, float normPos, bool seamless) {
    const int32_t grid = song.GetAbsPos(at.bar, at.beat, at.tick, normPos);
    if (clampFeel(normPos) == 0.0f) return grid;
    const int32_t frame = grid + feelOffset(normPos, framesPerTick(song));
    if (frame >= 0) return frame;
    // Frame -20 in a seamless loop of 1000 frames becomes 980.
    return seamless ? frame + song.LoopLength() : 0;
}

}  // namespace tabulon
