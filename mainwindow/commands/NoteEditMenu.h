// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Edit OLD notes": the pop-up list of the selected layer's notes, and opening one of them
// for review at its old place in the layer's list. The list's items are created as the
// layers need them and hidden when a layer has fewer notes, never destroyed.
#pragma once

#include <QObject>
#include <vector>

class QAction;
class QMenu;

namespace tabulon {

class WindowHost;
class frmMutant;

class NoteEditMenu : public QObject {
    Q_OBJECT
public:
    NoteEditMenu(WindowHost& host, frmMutant& review, QObject* parent = nullptr);

    // The hidden menu and its items, listed in time order (bar, beat, tick); item j stands
    // for the layer's note ItemNote()[j] + 1.
    QMenu* mnuEditNotes() const { return mnuEditNotes_; }
    const std::vector<QAction*>& mnuNote() const { return mnuNote_; }
    const std::vector<int>& ItemNote() const { return ItemNote_; }

public slots:
    // The strip's edit button was clicked: the list of layer's notes pops up just below the
    // button (Left, Top, Height: the button's place in the strip, in twips).
    void ShowNoteList(int layer, float Left, float Top, float Height);
    // Note Index + 1 of the selected layer (in the layer's order) comes under review as an
    // existing note.
    void mnuNote_Click(int Index);

public:
    // One item per note of layer, captioned with its place; surplus items hidden.
    void BuildNoteMenu(int layer);

private:
    WindowHost& Host_;
    frmMutant& Review_;
    QMenu* mnuEditNotes_;
    std::vector<QAction*> mnuNote_;
    std::vector<int> ItemNote_;  // item -> 0-based place of its note in the layer
};

}  // namespace tabulon
