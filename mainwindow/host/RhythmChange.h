// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One change the user made to the rhythm, as the undo history keeps it. The change has
// already been made when it is recorded, so the first redo (the one QUndoStack runs on
// push) does nothing; every later redo and every undo runs apply inside the window's
// replay, which stops the loop, resolves a pending review without recording it, and
// restarts the loop afterwards. apply calls the same model operations the window uses for
// the change (take out of the mix, change, mix back), so that undoing cancels exactly.
#pragma once

#include <QString>
#include <QUndoCommand>

namespace tabulon {

class LayerAccess;
class WindowHost;

class RhythmChange : public QUndoCommand {
public:
    // changesDocument: whether the change alters what a saved document holds (the unsaved
    // mark follows those changes only).
    RhythmChange(WindowHost& host, const QString& text, bool changesDocument = true);

    bool ChangesDocument() const { return ChangesDocument_; }

    void redo() final;
    void undo() final;

protected:
    // Brings the rhythm to the state after the change (forward) or before it.
    virtual void apply(bool forward) = 0;

    WindowHost& Host_;

private:
    bool ChangesDocument_;
    bool Made_ = true;  // the change is made already when recorded
};

}  // namespace tabulon
