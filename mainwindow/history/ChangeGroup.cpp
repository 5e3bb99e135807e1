// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChangeGroup.h"

namespace tabulon {

ChangeGroup::ChangeGroup(WindowHost& host, const QString& text, std::vector<std::unique_ptr<QUndoCommand>> changes)
    : RhythmChange(host, text), Changes_(std::move(changes)) {
    // Each change was made already and never pushed on its own: the first redo a push would
    // have run, which does nothing but note that, is run here.
    for (auto& change : Changes_) change->redo();
}

void ChangeGroup::apply(bool forward) {
    if (forward) {
        for (auto& change : Changes_) change->redo();
    } else {
        for (auto it = Changes_.rbegin(); it != Changes_.rend(); ++it) (*it)->undo();
    }
}

}  // namespace tabulon
