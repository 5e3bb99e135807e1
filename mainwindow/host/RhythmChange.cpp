// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RhythmChange.h"

#include "WindowHost.h"

namespace tabulon {

// Passes each undo and redo to the host's replay as a call of apply with the direction; a host
// that keeps no history deletes the change it is given.
void WindowHost::RecordChange(QUndoCommand* change) { delete change; }

RhythmChange::RhythmChange(WindowHost& host, const QString& text, bool changesDocument)
    : QUndoCommand(text), Host_(host), ChangesDocument_(changesDocument) {}

void RhythmChange::redo() {
    if (Made_) {
        Made_ = false;
        return;
    }
    Host_.ReplayChange([this] { apply(true); });
}

void RhythmChange::undo() {
    Host_.ReplayChange([this] { apply(false); });
}

}  // namespace tabulon
