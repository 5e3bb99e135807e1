// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The grid positions at which a note sounds. With AllBars the note repeats in every bar
// from RootBar, with AllBeats on every beat from Beat, with AllTicks on every tick from
// Tick, each wrapping once past the end of its range; bars outermost, ticks innermost.
#pragma once

#include <cstdint>

#include "clsNoteInfo.h"

namespace tabulon {

struct GridPosition {
    int16_t bar;
    int16_t beat;
    int16_t tick;
    bool operator==(const GridPosition&) const = default;
};

template <class Visit>
void forEachGridPosition(const clsNoteInfo& note, int32_t bars, int32_t beats, int32_t ticks, Visit&& visit) {
    const int32_t nBars = note.AllBars() ? bars : 1;
    const int32_t nBeats = note.AllBeats() ? beats : 1;
    const int32_t nTicks = note.AllTicks() ? ticks : 1;
    for (int32_t i = 1; i <= nBars; ++i) {
        int32_t bar = note.RootBar() + i - 1;
        if (bar > bars) bar -= bars;
        for (int32_t j = 1; j <= nBeats; ++j) {
            int32_t beat = note.Beat() + j - 1;
            if (beat > beats) beat -= beats;
            for (int32_t k = 1; k <= nTicks; ++k) {
                int32_t tick = note.Tick() + k - 1;
                if (tick > ticks) tick -= ticks;
                visit(GridPosition{int16_t(bar), int16_t(beat), int16_t(tick)});
            }
        }
    }
}

}  // namespace tabulon
