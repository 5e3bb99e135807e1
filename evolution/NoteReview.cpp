// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NoteReview.h"

#include <algorithm>
#include <cmath>

#include "NoteFeel.h"
#include "SinglePrecision.h"
#include "Swing.h"
#include "clsNoteInfo.h"
#include "clsTrack.h"

namespace tabulon {

// Carries a note's values between a layer and the review's working copy, and makes each change by
// taking the mutant out, altering it and putting it back. A review starts when AddProposal or
// OpenNote places a mutant in the layer; SetNote and SetOrigNote then fill the working and
// remembered copies from a note. The setters touch only the working copy until RemixNote writes it
// into the mutant. KeepNote, DestroyNote and CancelEdit end the review, the last by way of the
// remembered copy.
NoteValues NoteValues::Of(const clsNoteInfo& note) {
    NoteValues v;
    v.Bar = note.RootBar();
    v.Beat = note.Beat();
    v.Tick = note.Tick();
    v.Volume = note.Volume();
    v.Pan = note.Pan();
    v.PitchRatio = note.PitchRatio();
    v.AllBars = note.AllBars();
    v.AllBeats = note.AllBeats();
    v.AllTicks = note.AllTicks();
    v.NormPos = note.NormPos();
    v.RepeatSwing = note.RepeatSwing();
    return v;
}

clsNoteInfo& NoteReview::AddProposal(clsTrack& layer, const Proposal& p) {
    layer.RemoveAllMutants(true);
    return layer.AddNoteByPos(p.Bar, p.Beat, p.Tick, p.Volume, p.Pan, 1.0f, p.AllBars, true, p.AllBeats,
                              p.AllTicks, 0, p.NormPos, p.RepeatSwing);
}

clsNoteInfo& NoteReview::OpenNote(clsTrack& layer, int Position) {
    // The values are copied before the removal, because the replacement is built from them once
    // the note has left the layer.
    const NoteValues v = NoteValues::Of(layer.Note(Position));
    layer.RemoveNoteByIndex(Position);
    // Passing Position puts the replacement where the old note stood; AddProposal passes 0 there
    // to append.
    return layer.AddNoteByPos(v.Bar, v.Beat, v.Tick, v.Volume, v.Pan, v.PitchRatio, v.AllBars, true, v.AllBeats,
                              v.AllTicks, Position, v.NormPos, v.RepeatSwing);
}

void NoteReview::SetStructure(int16_t Bars, int16_t Beats, int16_t Ticks, bool IsNew) {
    LoopBars_ = Bars;
    LoopBeats_ = Beats;
    LoopTicks_ = Ticks;
    bIsNew_ = IsNew;
    bStructureSet_ = true;
}

void NoteReview::SetNote(const clsNoteInfo& Note1) {
    Values_ = NoteValues::Of(Note1);
}

void NoteReview::SetOrigNote(const clsNoteInfo& Note1) {
    OrigNote_ = NoteValues::Of(Note1);
}

int NoteReview::SliderValueOf(float value) {
    // A tie goes to the even neighbour: 0.125 gives 12.5 and so 12, while 0.375 gives 37.5 and so
    // 38.
    return int(std::nearbyint(double(value) * 100.0));  // the default rounding: half to even
}

void NoteReview::setAllTicks(bool v, int16_t ticksPerBeat, int16_t rhythmSwing) {
    // An unchanged flag must leave early, or a second call with the same value would shift the
    // feel again.
    if (v == Values_.AllTicks) return;
    const bool offTick = IsOffTick(Values_.Tick, ticksPerBeat);
    const auto shifted = [](float feel, float by) { return clampFeel(mixcore::to_single(double(feel) + double(by))); };
    if (v && RhythmCanSwing(ticksPerBeat)) {
        const int16_t swing = std::clamp<int16_t>(rhythmSwing, 0, kMaxSwingPercent);
        // The rhythm's swing moves out of the note's own feel and into RepeatSwing, so an off-tick
        // note does not carry it twice.
        if (offTick) Values_.NormPos = shifted(Values_.NormPos, -SwingFeel(swing));
        Values_.RepeatSwing = swing;
    } else if (!v) {
        // Uses the stored RepeatSwing, not rhythmSwing, so what is added back matches what was
        // taken out even if the rhythm's swing has changed since. It must be read before the next
        // line clears it.
        if (offTick) Values_.NormPos = shifted(Values_.NormPos, SwingFeel(Values_.RepeatSwing));
        Values_.RepeatSwing = 0;
    }
    Values_.AllTicks = v;
}

float NoteReview::ValueOfSlider(int position) {
    return mixcore::to_single(double(position) / 100.0);
}

clsNoteInfo* NoteReview::RemixNote(clsTrack& layer) {
    clsNoteInfo* note = layer.MutantNote();
    if (!note) return nullptr;
    // False takes the mutant out of the loop but leaves it in the layer, so the pointer stays
    // usable. This has to come before the setters: the loop must lose the note as it was mixed in,
    // with its old values.
    layer.RemoveAllMutants(false);
    note->setVolume(Values_.Volume);
    note->setPan(Values_.Pan);
    note->setRootBar(Values_.Bar);
    note->setBeat(Values_.Beat);
    note->setTick(Values_.Tick);
    note->setAllBars(Values_.AllBars);
    note->setAllBeats(Values_.AllBeats);
    note->setAllTicks(Values_.AllTicks);
    note->setNormPos(Values_.NormPos);
    if (Values_.RepeatSwing != note->RepeatSwing()) note->setRepeatSwing(Values_.RepeatSwing);
    layer.RestoreAllMutants();
    return note;
}

void NoteReview::MuteNote(clsTrack& layer) {
    layer.RemoveAllMutants(false);
}

void NoteReview::UnmuteNote(clsTrack& layer) {
    layer.RestoreAllMutants();
}

clsNoteInfo* NoteReview::MoveNote(clsTrack& layer, int16_t Bar, int16_t Beat, int16_t Tick) {
    clsNoteInfo* note = layer.MutantNote();
    if (!note) return nullptr;
    layer.RemoveAllMutants(false);
    note->setRootBar(Bar);
    note->setBeat(Beat);
    note->setTick(Tick);
    layer.RestoreAllMutants();
    // Reads the whole note back, so working values that were set but not yet remixed are replaced
    // by the note's own.
    SetNote(*note);
    return note;
}

clsNoteInfo* NoteReview::KeepNote(clsTrack& layer) {
    clsNoteInfo* note = layer.MutantNote();
    layer.SelectAllMutants();
    return note;
}

bool NoteReview::DestroyNote(clsTrack* layer) const {
    if (layer) layer->RemoveAllMutants(true);
    // The answer depends only on bIsNew_, so it is the same when layer is null and nothing is
    // removed.
    return !bIsNew_;
}

clsNoteInfo* NoteReview::CancelEdit(clsTrack& layer) {
    LoadOrigNote();
    // The remembered values must be loaded before this call, which writes them into the mutant,
    // and KeepNote must follow it, since RemixNote finds its note only while that is still the
    // mutant.
    clsNoteInfo* note = RemixNote(layer);
    KeepNote(layer);
    return note;
}

}  // namespace tabulon
