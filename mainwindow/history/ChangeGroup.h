// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Several changes made by one command (a whole kit's layers) as one step of the history:
// undone together, last first, and redone together in the order they were made, inside one
// stop and restart of the loop.
#pragma once

#include <QUndoCommand>
#include <memory>
#include <vector>

#include "RhythmChange.h"

namespace tabulon {

class ChangeGroup : public RhythmChange {
public:
    ChangeGroup(WindowHost& host, const QString& text, std::vector<std::unique_ptr<QUndoCommand>> changes);

protected:
    void apply(bool forward) override;

private:
    std::vector<std::unique_ptr<QUndoCommand>> Changes_;
};

}  // namespace tabulon
