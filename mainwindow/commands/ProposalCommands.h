// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Asking for a new note: on a layer ("Add NEW note" of a strip) or on a random unmuted
// layer (the random-layer button). The proposal is drawn by the proposer in use, appended
// as the layer's mutant and mixed in at once, marked on the loop display, put under review
// in the review window, and the loop plays from its start.
#pragma once

#include <QObject>
#include <functional>

#include "NoteProposer.h"

namespace tabulon {

class RandomSource;
class clsNoteInfo;
class WindowHost;
class frmMutant;

class ProposalCommands : public QObject {
    Q_OBJECT
public:
    ProposalCommands(WindowHost& host, frmMutant& review, NoteProposer& proposer, RandomSource& random,
                     QObject* parent = nullptr);

    // The proposer in use (uniform or guided); the review window tells it what the user
    // does with each note.
    void setProposer(NoteProposer& proposer);
    NoteProposer& proposer() const { return *Proposer_; }

    // The two proposal options, read at each proposal: from the window's Options menu
    // unless another source is given.
    void setOptionsSource(std::function<ProposalOptions()> source) { Options_ = std::move(source); }
    ProposalOptions options() const;

    // "Humanise Proposals": each proposal comes slightly loose (ProposalFeel.h). Off by
    // default; the window's option sets it.
    void setHumanise(bool on) { Humanise_ = on; }
    bool humanise() const { return Humanise_; }

public slots:
    // A new note on layer (numbered from 1): a pending review is resolved first and every
    // mutant left on the layer is removed.
    void AddNoteToLayer(int layer);
    // A new note on a random unmuted layer; nothing when every layer is muted.
    void AddRandomNote();

public:
    // A discarded proposal comes back under review on its layer (an undone discard); the
    // caller stops and restarts the loop.
    void ReviewProposal(int layer, const Proposal& proposal);

public:
    // Selects a random unmuted layer with one draw; false when there is none.
    bool PicRandomLayer();

private:
    // The proposal, now the layer's mutant, marked on the loop display and under review.
    void showForReview(int layer, clsNoteInfo& note, bool withTip);

    WindowHost& Host_;
    frmMutant& Review_;
    NoteProposer* Proposer_;
    RandomSource& Random_;
    std::function<ProposalOptions()> Options_;
    bool Humanise_ = false;
};

}  // namespace tabulon
