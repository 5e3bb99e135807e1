// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rhythm's undo history: the recorded changes, the "&Undo"/"&Redo" actions that name
// them, and the saved flag. Saving marks the place in the history where the document on
// disk stands; the rhythm counts as saved while no change that alters the document lies
// between that place and the current one, so undoing back to a save clears the unsaved
// mark. A change that is made without being recorded keeps the rhythm unsaved until the
// next save, New or Open; a recorded change takes over the unsaved mark of the edit that
// produced it.
#pragma once

#include <QObject>
#include <QUndoStack>
#include <functional>

class QAction;

namespace tabulon {

class UndoHistory : public QObject {
    Q_OBJECT
public:
    explicit UndoHistory(QObject* parent = nullptr);

    QUndoStack& Stack() { return Stack_; }

    // Records a change already made (a RhythmChange); deleted instead while replaying.
    void Record(QUndoCommand* change);
    // Runs steps (a dialog whose changes are recorded as one step when it closes): the
    // unsaved marks made meanwhile belong to what it records, not to an outside change.
    void AsOneStep(const std::function<void()>& steps);
    // Runs an undo or redo step with recording switched off.
    void Replaying(const std::function<void()>& step);
    bool IsReplaying() const { return Replaying_; }
    // Forgets every change; the empty history is the saved place.
    void Clear();

    bool Saved() const;
    void setSaved(bool saved);

    // "&Undo <what>" with Ctrl+Z and "&Redo <what>" with Ctrl+Shift+Z and Ctrl+Y; greyed
    // while there is nothing to undo or redo.
    QAction* CreateUndoAction(QObject* parent);
    // A step not yet recorded (a note under review): while it says one is open, Undo only
    // ends it, undoing nothing else in the same stroke. Returns whether it ended one.
    void setOpenStep(std::function<bool()> endOpenStep) { EndOpenStep_ = std::move(endOpenStep); }
    QAction* CreateRedoAction(QObject* parent);

signals:
    // The saved flag may have changed (a change recorded, undone or redone, a save).
    void savedChanged(bool saved);

private:
    // Decides, once the current action has run, whether its unsaved marks were recorded.
    void settleLater();
    void settle();

    QUndoStack Stack_;
    bool OutsideChange_ = false;
    bool MarkedUnsaved_ = false;  // during the current action
    bool Recorded_ = false;       // a document change was recorded during it
    bool SettleScheduled_ = false;
    bool Replaying_ = false;
    int Holding_ = 0;  // inside AsOneStep
    std::function<bool()> EndOpenStep_;
};

}  // namespace tabulon
