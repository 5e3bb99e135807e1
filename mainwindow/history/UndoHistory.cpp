// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "UndoHistory.h"

#include <QAction>
#include <QKeySequence>
#include <QTimer>
#include <algorithm>

#include "RhythmChange.h"

namespace tabulon {

// Keeps the undo stack and works out from it whether the rhythm counts as saved. An unsaved mark
// and the recording that explains it may come in either order within one action, so both only set
// flags, and a zero timer runs settle when control returns to the event loop. A mark with no
// recorded document change then becomes an outside change, which lasts until the next save or
// Clear.
UndoHistory::UndoHistory(QObject* parent) : QObject(parent) {
    connect(&Stack_, &QUndoStack::indexChanged, this, [this] { emit savedChanged(Saved()); });
}

void UndoHistory::Record(QUndoCommand* change) {
    // The history owns the change from here on, even when it deletes it, so callers must not touch
    // the pointer afterwards.
    if (Replaying_) {
        delete change;
        return;
    }
    if (auto* rhythm = dynamic_cast<RhythmChange*>(change); rhythm && rhythm->ChangesDocument()) {
        Recorded_ = true;
        settleLater();
    }
    Stack_.push(change);
    emit savedChanged(Saved());
}

void UndoHistory::Replaying(const std::function<void()>& step) {
    // The earlier value is put back rather than false, so a nested replay does not switch
    // recording on again for the outer one.
    const bool outer = Replaying_;
    Replaying_ = true;
    step();
    Replaying_ = outer;
}

void UndoHistory::AsOneStep(const std::function<void()>& steps) {
    ++Holding_;
    steps();
    --Holding_;
    if (Holding_ == 0) settle();
}

void UndoHistory::settleLater() {
    if (SettleScheduled_) return;
    SettleScheduled_ = true;
    QTimer::singleShot(0, this, &UndoHistory::settle);
}

void UndoHistory::settle() {
    // A timer can fire while a dialog inside AsOneStep runs its own event loop; the marks stay
    // untouched for the settle that ends the outermost step.
    if (Holding_ > 0) {  // decided when the step ends
        SettleScheduled_ = false;
        return;
    }
    if (MarkedUnsaved_ && !Recorded_) OutsideChange_ = true;
    MarkedUnsaved_ = Recorded_ = SettleScheduled_ = false;
    emit savedChanged(Saved());
}

void UndoHistory::Clear() {
    Stack_.clear();
    OutsideChange_ = MarkedUnsaved_ = Recorded_ = false;
    Stack_.setClean();
    emit savedChanged(Saved());
}

bool UndoHistory::Saved() const {
    if (OutsideChange_ || (MarkedUnsaved_ && !Recorded_)) return false;
    const int clean = Stack_.cleanIndex();
    // QUndoStack gives -1 when the clean state can no longer be reached by undo or redo.
    if (clean < 0) return false;
    const int index = Stack_.index();
    // With the save at 2 and the current index at 5, commands 2, 3 and 4 are checked, and the same
    // three the other way round. Equal indexes check nothing and count as saved.
    for (int i = std::min(clean, index); i < std::max(clean, index); ++i) {
        const auto* rhythm = dynamic_cast<const RhythmChange*>(Stack_.command(i));
        if (rhythm == nullptr || rhythm->ChangesDocument()) return false;
    }
    return true;
}

void UndoHistory::setSaved(bool saved) {
    if (saved) {
        OutsideChange_ = MarkedUnsaved_ = Recorded_ = false;
        Stack_.setClean();
    } else if (!Replaying_) {
        // Replays leave no mark, because the place in the stack already tells whether the rhythm
        // is saved.
        MarkedUnsaved_ = true;
        settleLater();
    }
    emit savedChanged(Saved());
}

QAction* UndoHistory::CreateUndoAction(QObject* parent) {
    auto* action = new QAction(parent);
    auto name = [this, action] {
        const QString what = Stack_.undoText();
        action->setText(what.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo %1").arg(what));
        action->setEnabled(Stack_.canUndo());
    };
    name();
    connect(&Stack_, &QUndoStack::undoTextChanged, action, name);
    connect(&Stack_, &QUndoStack::canUndoChanged, action, name);
    connect(action, &QAction::triggered, this, [this] {
        if (EndOpenStep_ && EndOpenStep_()) return;
        Stack_.undo();
    });
    action->setShortcut(QKeySequence::Undo);
    return action;
}

QAction* UndoHistory::CreateRedoAction(QObject* parent) {
    QAction* action = Stack_.createRedoAction(parent, QStringLiteral("&Redo"));
    action->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    return action;
}

}  // namespace tabulon
