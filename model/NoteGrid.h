// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The loop display as the model sees it: a grid that counts the notes on each cell.
#pragma once

#include <cstdint>

namespace tabulon {

class clsNoteInfo;

class NoteGrid {
public:
    virtual ~NoteGrid() = default;
    // Adds the note to (remove false) or takes it from (remove true) the counts of every
    // cell it occupies in a rhythm of the given shape; redraws those cells when refresh.
    virtual void AddNote(const clsNoteInfo& note, int16_t bars, int16_t beats, int16_t ticks,
                         bool refresh, bool remove) = 0;
};

}  // namespace tabulon
