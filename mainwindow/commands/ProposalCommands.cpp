// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProposalCommands.h"

#include <QToolButton>
#include <cmath>
#include <string>
#include <vector>

#include "GroupCheck.h"
#include "LoopDisplay.h"
#include "MessagePrompt.h"
#include "NoteReview.h"
#include "ProposalFeel.h"
#include "RandomSource.h"
#include "RhythmSwing.h"
#include "TrackController.h"
#include "WindowHost.h"
#include "clsNoteInfo.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "frmMutant.h"

namespace tabulon {

ProposalCommands::ProposalCommands(WindowHost& host, frmMutant& review, NoteProposer& proposer,
                                   RandomSource& random, QObject* parent)
    : QObject(parent), Host_(host), Review_(review), Proposer_(&proposer), Random_(random) {
    Review_.setProposer(Proposer_);
}

void ProposalCommands::setProposer(NoteProposer& proposer) {
    Proposer_ = &proposer;
    Review_.setProposer(Proposer_);
}

ProposalOptions ProposalCommands::options() const {
    if (Options_) return Options_();
    return {Host_.NormalNotesChecked(), Host_.SingleNotesChecked()};
}

void ProposalCommands::AddNoteToLayer(int layer) {
    LayerAccess& layers = Host_.Layers();
    if (layer < 1 || layer > layers.LayerCount()) return;
    // The shape is read afresh: the draws depend on it.
    const clsSongStructure& song = Host_.Song();
    const RhythmShape shape{song.Bars(), song.BeatsPerBar(), song.TicksPerBeat()};
    clsTrack& track = layers.Strip(layer).Track();
    // A layer that plays at every cell has no place left: a proposal would double a hit.
    if (!LayerHasFreeCell(track, shape)) {
        Host_.Messages().ShowMessage("Layer " + std::to_string(layer) +
                                         " already plays at every place of the loop: there is no free place "
                                         "for a new note. Delete a note first, or propose on another layer.",
                                     MessageButtons::OK, kMessageTitle);
        return;
    }
    Host_.DisableForm();
    Host_.StopForRestart();
    if (Review_.isVisible()) Review_.DealWithMe();

    track.RemoveAllMutants(true);
    Proposal proposal = Proposer_->Propose(track, shape, options(), Random_);
    GiveProposalFeel(proposal, shape.TicksPerBeat, CurrentSwing(Host_), Humanise_, Random_);
    clsNoteInfo& note = NoteReview::AddProposal(track, proposal);
    Host_.ReverbMonitor().setMasterChanged(true);

    // The proposal is heard first and the review window updated after. A toggle still on
    // from an earlier review goes off; the new note sounds in the loop, but the loop stays
    // stopped then.
    const bool toggleOn = Review_.ncbMutantOff()->Value();
    if (!toggleOn) Host_.StartMaster(1, 1, 1);
    showForReview(layer, note, layers.AddInfoShowing());
    if (toggleOn) {
        Review_.UnmuteToggleQuietly();
        Host_.StopAll();
    }
    Review_.cmdKeepNote()->setEnabled(true);
    Review_.cmdDestroyNote()->setEnabled(true);
    Review_.ncbMutantOff()->setEnabled(true);
    Host_.EnableForm();
}

void ProposalCommands::showForReview(int layer, clsNoteInfo& note, bool withTip) {
    const clsSongStructure& song = Host_.Song();
    Host_.PosDisplay1().SetMutant(note, song.Bars(), song.BeatsPerBar(), song.TicksPerBeat());
    Review_.SetStructure(song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), int16_t(layer), true);
    Review_.SetNote(note);
    Review_.ShowTip(withTip);
    Review_.ShowForReview();
}

void ProposalCommands::ReviewProposal(int layer, const Proposal& proposal) {
    LayerAccess& layers = Host_.Layers();
    if (layer < 1 || layer > layers.LayerCount()) return;
    if (layers.SelectedLayer() != layer) layers.SelectLayer(layer);
    clsNoteInfo& note = NoteReview::AddProposal(layers.Strip(layer).Track(), proposal);
    Host_.ReverbMonitor().setMasterChanged(true);
    showForReview(layer, note, false);
    Review_.UnmuteToggleQuietly();
    Review_.cmdKeepNote()->setEnabled(true);
    Review_.cmdDestroyNote()->setEnabled(true);
    Review_.ncbMutantOff()->setEnabled(true);
}

bool ProposalCommands::PicRandomLayer() {
    LayerAccess& layers = Host_.Layers();
    std::vector<int> unmuted;
    for (int layer = 1; layer <= layers.LayerCount(); ++layer)
        if (!layers.Strip(layer).Muted()) unmuted.push_back(layer);
    if (unmuted.empty()) return false;
    const float r = Random_.next();
    const size_t k = size_t(std::floor(double(r) * double(float(unmuted.size()))));
    // Selecting resolves a pending review, also when the layer is the one already selected.
    Host_.DealWithMe();
    layers.SelectLayer(unmuted[k]);
    return true;
}

void ProposalCommands::AddRandomNote() {
    const bool wasPlaying = Host_.bMasterPlaying();
    Host_.StopForRestart();
    if (!PicRandomLayer()) {
        Host_.StopAll();
        return;
    }
    const int layer = Host_.Layers().SelectedLayer();
    // A layer with no free place proposes nothing; the loop plays on as it did.
    const clsSongStructure& song = Host_.Song();
    if (!LayerHasFreeCell(Host_.Layers().Strip(layer).Track(), {song.Bars(), song.BeatsPerBar(), song.TicksPerBeat()}) &&
        wasPlaying)
        Host_.StartMaster(1, 1, 1);
    AddNoteToLayer(layer);
}

}  // namespace tabulon
