// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProposerChoice.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "MenuPlacement.h"

namespace tabulon {

// Stands between the proposal commands and two proposers that both live as long as it does, so
// switching changes only a flag and loses nothing either has gathered. Propose() goes through
// Current(), the calls about single notes go straight to Guided_, and LayerRemoved() and Reset()
// go to both. The constructor starts from the stored choice.
ProposerChoice::ProposerChoice() {
    guided_ = QSettings("Tabulonia", "Tabulonia").value(kSettingsKey, "True").toString() != "False";
}

void ProposerChoice::setGuided(bool on) {
    guided_ = on;
    QSettings settings("Tabulonia", "Tabulonia");
    settings.setValue(kSettingsKey, on ? "True" : "False");
    settings.sync();
}

QAction* ProposerChoice::addMenuItem(QMenu& menu, QAction* anchor) {
    return addOptionItem(menu, anchor, kMenuCaption, "mnuGuidedProposals", guided_, QString(),
                         [this](bool checked) { setGuided(checked); });
}

Proposal ProposerChoice::Propose(const clsTrack& layer, const RhythmShape& shape, const ProposalOptions& options,
                                 RandomSource& random) {
    // Asked anew for each proposal, so a switch in the menu counts from the next one.
    return Current().Propose(layer, shape, options, random);
}

void ProposerChoice::NoteKept(const clsTrack& layer, const clsNoteInfo& note) { Guided_.NoteKept(layer, note); }

void ProposerChoice::NoteDeleted(const clsTrack& layer, const clsNoteInfo& note) {
    Guided_.NoteDeleted(layer, note);
}

void ProposerChoice::NoteMoved(const clsTrack& layer, const clsNoteInfo& note, int16_t beforeBar,
                               int16_t beforeBeat, int16_t beforeTick) {
    // The note already stands at its new place; the three numbers are the old one.
    Guided_.NoteMoved(layer, note, beforeBar, beforeBeat, beforeTick);
}

void ProposerChoice::LayerRemoved(const clsTrack& layer) {
    Uniform_.LayerRemoved(layer);
    Guided_.LayerRemoved(layer);
}

void ProposerChoice::Reset() {
    Uniform_.Reset();
    Guided_.Reset();
}

}  // namespace tabulon
