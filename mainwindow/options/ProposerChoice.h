// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The "&Guided Proposals" option: which proposer makes new notes. On (the default for a
// user without the setting), the guided proposer that learns from what the user keeps,
// moves and deletes; off, the uniform proposer, draw for draw as it always was. Both draw from the generator the caller
// hands in, so a seeded session replays either. The option is a setting of the program,
// remembered across sessions, and not part of any document.
//
// The choice is itself a proposer, so the proposal commands are given it once: a proposal
// comes from the chosen proposer, while what the user does with a note is passed to the
// guided proposer whichever is chosen, so that switching it on mid-rhythm starts from what
// the user has already shown. Forgetting (a removed layer, a new rhythm) reaches both.
#pragma once

#include "GuidedProposer.h"
#include "NoteProposer.h"
#include "UniformProposer.h"

class QAction;
class QMenu;

namespace tabulon {

class ProposerChoice : public NoteProposer {
public:
    // Settings section and key, and the menu caption.
    static constexpr const char* kSettingsKey = "Options/GuidedProposals";
    static constexpr const char* kMenuCaption = "&Guided Proposals";

    // Reads the setting ("False" turns it off; "True", absent or anything else: on).
    ProposerChoice();

    bool Guided() const { return guided_; }
    // Chooses the proposer and remembers the choice in the settings.
    void setGuided(bool on);

    NoteProposer& Current() { return guided_ ? static_cast<NoteProposer&>(Guided_) : Uniform_; }
    UniformProposer& Uniform() { return Uniform_; }
    GuidedProposer& GuidedOne() { return Guided_; }

    // The checkable menu item, placed in menu right after anchor (the last proposal option),
    // showing the choice and changing it.
    QAction* addMenuItem(QMenu& menu, QAction* anchor);

    Proposal Propose(const clsTrack& layer, const RhythmShape& shape, const ProposalOptions& options,
                     RandomSource& random) override;
    void NoteKept(const clsTrack& layer, const clsNoteInfo& note) override;
    void NoteDeleted(const clsTrack& layer, const clsNoteInfo& note) override;
    void NoteMoved(const clsTrack& layer, const clsNoteInfo& note, int16_t beforeBar, int16_t beforeBeat,
                   int16_t beforeTick) override;
    void LayerRemoved(const clsTrack& layer) override;
    void Reset() override;

private:
    UniformProposer Uniform_;
    GuidedProposer Guided_;
    bool guided_ = false;
};

}  // namespace tabulon
