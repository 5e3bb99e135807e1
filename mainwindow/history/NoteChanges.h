// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The changes a note review makes to the rhythm: a proposal kept or an existing note
// deleted (a note that comes or goes at its place in the layer's list), an existing note
// edited (its values changed in place), and a proposal discarded (the rhythm keeps no
// trace of it, but undoing brings it back under review).
#pragma once

#include <functional>

#include "NoteReview.h"
#include "RhythmChange.h"

namespace tabulon {

class clsTrack;

// The layer's note at Position (1-based) with these values: inserted forward and removed
// backward ("Keep Note"), or the other way round ("Delete Note").
class NoteInsertion : public RhythmChange {
public:
    NoteInsertion(WindowHost& host, bool inserts, int layer, int position, const NoteValues& values);

protected:
    void apply(bool forward) override;

private:
    bool Inserts_;
    int Layer_;
    int Position_;
    NoteValues Values_;
};

// The note at Position takes other values in place: out of the mix, changed, back in.
class NoteEdit : public RhythmChange {
public:
    NoteEdit(WindowHost& host, int layer, int position, const NoteValues& before, const NoteValues& after);

    // Writes values into the layer's note at Position the way a review re-mixes its note.
    static void Rewrite(clsTrack& layer, int position, const NoteValues& values);

protected:
    void apply(bool forward) override;

private:
    int Layer_;
    int Position_;
    NoteValues Before_;
    NoteValues After_;
};

// A proposal the user deleted. The rhythm is as it was before the proposal, so nothing is
// unsaved; undoing puts the proposal under review again, redoing deletes it again.
class ProposalDiscard : public RhythmChange {
public:
    using ReviewAgain = std::function<void(int layer, const NoteValues&)>;
    ProposalDiscard(WindowHost& host, int layer, const NoteValues& values, ReviewAgain review);

protected:
    void apply(bool forward) override;

private:
    int Layer_;
    NoteValues Values_;
    ReviewAgain Review_;
};

// The 1-based place of the layer's mutant in its notes, 0 when it has none.
int MutantPosition(const clsTrack& layer);

}  // namespace tabulon
