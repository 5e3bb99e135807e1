// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NoteEditMenu.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <numeric>
#include <tuple>

#include "GroupCheck.h"
#include "LoopDisplay.h"
#include "NoteCaption.h"
#include "NoteReview.h"
#include "TrackController.h"
#include "Twips.h"
#include "WindowHost.h"
#include "clsNoteInfo.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "frmMutant.h"

namespace tabulon {

NoteEditMenu::NoteEditMenu(WindowHost& host, frmMutant& review, QObject* parent)
    : QObject(parent), Host_(host), Review_(review), mnuEditNotes_(new QMenu(host.Window())) {
    mnuEditNotes_->setObjectName("mnuEditNotes");
    // Item 0 always exists.
    mnuNote_.push_back(mnuEditNotes_->addAction(QString()));
    mnuNote_[0]->setVisible(false);
    ItemNote_.push_back(0);
    connect(mnuNote_[0], &QAction::triggered, this, [this] { mnuNote_Click(ItemNote_[0]); });
}

void NoteEditMenu::BuildNoteMenu(int layer) {
    clsTrack& track = Host_.Layers().Strip(layer).Track();
    const int n = track.NoteCount();
    const int u = int(mnuNote_.size()) - 1;
    for (int j = u + 1; j <= n - 1; ++j) {
        QAction* item = mnuEditNotes_->addAction(QString());
        connect(item, &QAction::triggered, this, [this, j] { mnuNote_Click(ItemNote_[size_t(j)]); });
        mnuNote_.push_back(item);
        ItemNote_.push_back(j);
    }
    // Items in time order; notes at the same place keep the layer's order.
    std::vector<int> order(size_t(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    auto place = [&track](int i) {
        const clsNoteInfo& note = track.Note(i + 1);
        return std::tuple(note.RootBar(), note.Beat(), note.Tick());
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return place(a) < place(b); });
    const int16_t bars = Host_.Song().Bars();
    for (int j = 0; j < n; ++j) {
        ItemNote_[size_t(j)] = order[size_t(j)];
        mnuNote_[size_t(j)]->setText(QString::fromStdString(NoteCaption(track.Note(order[size_t(j)] + 1), bars)));
        mnuNote_[size_t(j)]->setVisible(true);
    }
    for (int j = n; j <= u; ++j) mnuNote_[size_t(j)]->setVisible(false);
}

void NoteEditMenu::ShowNoteList(int layer, float Left, float Top, float Height) {
    LayerAccess& layers = Host_.Layers();
    if (layer < 1 || layer > layers.LayerCount()) return;
    // The loop plays on while the list is open; choosing a note restarts it.
    if (Review_.isVisible()) Review_.DealWithMe();
    BuildNoteMenu(layer);
    // Just below the edit button, left-aligned with it.
    TrackController& strip = layers.Strip(layer);
    const QPoint below = strip.mapToGlobal(QPoint(px(Left), px(double(Top) + double(Height) + 30.0)));
    mnuEditNotes_->popup(below);
}

void NoteEditMenu::mnuNote_Click(int Index) {
    LayerAccess& layers = Host_.Layers();
    Host_.DisableForm();
    Host_.StopAll();
    if (Review_.isVisible()) Review_.DealWithMe();
    const int layer = layers.SelectedLayer();
    if (layer <= 0 || Index < 0 || Index >= layers.Strip(layer).Track().NoteCount()) {
        Host_.EnableForm();
        return;
    }
    TrackController& strip = layers.Strip(layer);
    clsTrack& track = strip.Track();
    // The note leaves the loop and the layer, and an equal note, the layer's mutant, takes
    // its place in the list and in the loop; the loop display no longer counts it.
    clsNoteInfo& note = NoteReview::OpenNote(track, Index + 1);
    layers.RefreshLayer(layer);

    const clsSongStructure& song = Host_.Song();
    Host_.PosDisplay1().SetMutant(note, song.Bars(), song.BeatsPerBar(), song.TicksPerBeat());
    Review_.SetStructure(song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), int16_t(layer), false);
    Review_.SetNote(note);
    Review_.SetOrigNote(note);
    Review_.ShowTip(false);
    // The note sounds, so a toggle still on from an earlier review goes off.
    Review_.UnmuteToggleQuietly();
    Review_.ShowForReview();
    Review_.cmdKeepNote()->setEnabled(true);
    Review_.cmdDestroyNote()->setEnabled(true);
    Review_.ncbMutantOff()->setEnabled(true);
    Host_.StartMaster(1, 1, 1);
    Host_.EnableForm();
}

}  // namespace tabulon
