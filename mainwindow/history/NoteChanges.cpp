// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NoteChanges.h"

#include "TrackController.h"
#include "WindowHost.h"
#include "clsNoteInfo.h"
#include "clsTrack.h"

namespace tabulon {

// Brings a layer's notes to the state before or after one recorded step. Insertions and edits find
// their note by its 1-based place in the layer's list, so each must meet the list as it stood when
// the step was recorded, which replaying in history order gives. Both refresh the layer's display
// once its notes are changed. A discarded proposal changes no notes itself: on undo it hands its
// values to a callback.
int MutantPosition(const clsTrack& layer) {
    const clsNoteInfo* mutant = layer.MutantNote();
    const auto& notes = layer.ExistingNotes();
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].get() == mutant) return int(i) + 1;
    return 0;
}

NoteInsertion::NoteInsertion(WindowHost& host, bool inserts, int layer, int position, const NoteValues& values)
    : RhythmChange(host, inserts ? QStringLiteral("Keep Note") : QStringLiteral("Delete Note")),
      Inserts_(inserts), Layer_(layer), Position_(position), Values_(values) {}

void NoteInsertion::apply(bool forward) {
    LayerAccess& layers = Host_.Layers();
    clsTrack& track = layers.Strip(Layer_).Track();
    // One test covers four cases: a kept note is inserted by redo (true == true) and a deleted one
    // by undo (false == false), while the two mixed pairings remove the note again.
    if (forward == Inserts_) {
        const NoteValues& v = Values_;
        track.AddNoteByPos(v.Bar, v.Beat, v.Tick, v.Volume, v.Pan, v.PitchRatio, v.AllBars, false, v.AllBeats,
                           v.AllTicks, Position_, v.NormPos);
    } else {
        track.RemoveNoteByIndex(Position_);
    }
    layers.RefreshLayer(Layer_);
}

NoteEdit::NoteEdit(WindowHost& host, int layer, int position, const NoteValues& before, const NoteValues& after)
    : RhythmChange(host, QStringLiteral("Edit Note")), Layer_(layer), Position_(position), Before_(before),
      After_(after) {}

void NoteEdit::Rewrite(clsTrack& layer, int position, const NoteValues& values) {
    // The note itself stays (with every stored field the review does not change); marked
    // as the layer's one mutant for the moment, it leaves the mix and comes back alone.
    clsNoteInfo& note = layer.Note(position);
    note.setIsMutant(true);
    // The note has to leave the mix before the setters run, because what is taken out must match
    // what the old values put in.
    layer.RemoveAllMutants(false);
    note.setRootBar(values.Bar);
    note.setBeat(values.Beat);
    note.setTick(values.Tick);
    note.setVolume(values.Volume);
    note.setPan(values.Pan);
    note.setPitchRatio(values.PitchRatio);
    note.setAllBars(values.AllBars);
    note.setAllBeats(values.AllBeats);
    note.setAllTicks(values.AllTicks);
    note.setNormPos(values.NormPos);
    if (values.RepeatSwing != note.RepeatSwing()) note.setRepeatSwing(values.RepeatSwing);
    layer.RestoreAllMutants();
    // The mark goes last, since it is what singles the note out for the restore.
    note.setIsMutant(false);
}

void NoteEdit::apply(bool forward) {
    LayerAccess& layers = Host_.Layers();
    Rewrite(layers.Strip(Layer_).Track(), Position_, forward ? After_ : Before_);
    layers.RefreshLayer(Layer_);
}

// The false tells the base class that the document is unaffected, so the saved check steps over
// this command.
ProposalDiscard::ProposalDiscard(WindowHost& host, int layer, const NoteValues& values, ReviewAgain review)
    : RhythmChange(host, QStringLiteral("Discard Proposal"), false), Layer_(layer), Values_(values),
      Review_(std::move(review)) {}

void ProposalDiscard::apply(bool forward) {
    // Forward: the replay has already deleted a proposal under review, if any.
    if (!forward && Review_) Review_(Layer_, Values_);
}

}  // namespace tabulon
