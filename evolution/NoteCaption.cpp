// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NoteCaption.h"

#include "clsNoteInfo.h"

namespace tabulon {

// Joins the bar, beat and tick parts of one note into a line of text, writing "All" in place of
// the number wherever the note repeats over that unit.
std::string NoteCaption(const clsNoteInfo& note, int16_t bars) {
    std::string caption;
    // With bars at 1 the text starts at the beat, even for a note that repeats in all bars.
    if (bars != 1)
        caption += note.AllBars() ? "Bar: All    " : "Bar: " + std::to_string(note.RootBar()) + "    ";
    caption += note.AllBeats() ? "Beat: All    " : "Beat: " + std::to_string(note.Beat()) + "    ";
    caption += note.AllTicks() ? "Tick: All" : "Tick: " + std::to_string(note.Tick());
    return caption;
}

}  // namespace tabulon
