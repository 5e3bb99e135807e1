// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The review of one note, without a display: the review window's working copy of the note
// and every change the user makes to it. The note under review is its layer's mutant and
// sounds in the master loop; each change takes it out of the loop, changes it and pastes
// it back, so that the loop is always exactly the sum of the layer's notes.
#pragma once

#include <cstdint>

#include "NoteProposer.h"

namespace tabulon {

class clsNoteInfo;
class clsTrack;

// The values of a note that the review changes and that Cancel restores.
struct NoteValues {
    int16_t Bar = 1;
    int16_t Beat = 1;
    int16_t Tick = 1;
    float Volume = 0.5f;
    float Pan = 0.0f;
    float PitchRatio = 1.0f;
    bool AllBars = false;
    bool AllBeats = false;
    bool AllTicks = false;
    float NormPos = 0.0f;  // feel, in ticks from the grid
    int16_t RepeatSwing = 0;  // swing of the off-tick repeats when repeating every tick

    static NoteValues Of(const clsNoteInfo& note);
    bool operator==(const NoteValues&) const = default;
};

class NoteReview {
public:
    // ---- Bringing a note under review -------------------------------------------------
    // Takes every earlier mutant of the layer out of the loop and the layer, then appends
    // the proposal as the layer's last note, a mutant, mixed in when the layer is.
    static clsNoteInfo& AddProposal(clsTrack& layer, const Proposal& proposal);
    // Makes note Position (1-based) the layer's mutant without moving it in the layer's
    // list: it leaves the loop and the layer, and an equal note marked as mutant takes its
    // place and is mixed in.
    static clsNoteInfo& OpenNote(clsTrack& layer, int Position);

    // ---- The working copy ----------------------------------------------------------------
    // The shape of the rhythm and whether the note is a proposal (true) or an existing note.
    void SetStructure(int16_t Bars, int16_t Beats, int16_t Ticks, bool IsNew);
    bool bStructureSet() const { return bStructureSet_; }
    bool bIsNew() const { return bIsNew_; }
    int16_t LoopBars() const { return LoopBars_; }
    int16_t LoopBeats() const { return LoopBeats_; }
    int16_t LoopTicks() const { return LoopTicks_; }

    // The working copy takes the note's values.
    void SetNote(const clsNoteInfo& Note1);
    // Remembers the values that Cancel gives back.
    void SetOrigNote(const clsNoteInfo& Note1);
    const NoteValues& OrigNote() const { return OrigNote_; }
    // The working copy takes the remembered values back.
    void LoadOrigNote() { Values_ = OrigNote_; }

    const NoteValues& Values() const { return Values_; }
    void setVolume(float v) { Values_.Volume = v; }
    void setPan(float v) { Values_.Pan = v; }
    void setAllBars(bool v) { Values_.AllBars = v; }
    void setAllBeats(bool v) { Values_.AllBeats = v; }
    void setAllTicks(bool v) { Values_.AllTicks = v; }
    // As setAllTicks in a rhythm of ticksPerBeat whose swing is rhythmSwing (percent): a note
    // that starts repeating every tick swings its off-tick repeats by rhythmSwing and keeps
    // the feel of its own place; one that stops keeps the feel its own place had.
    void setAllTicks(bool v, int16_t ticksPerBeat, int16_t rhythmSwing);
    void setNormPos(float v) { Values_.NormPos = v; }

    // Slider positions: a volume, pan or feel times 100, rounded half to even; and back.
    static int SliderValueOf(float value);
    static float ValueOfSlider(int position);

    // ---- Changes, each out of the loop, changed, back in ---------------------------------
    // Writes the working copy (place, volume, pan, repeats, feel) into the layer's mutant.
    // Returns the note, or null when the layer has none.
    clsNoteInfo* RemixNote(clsTrack& layer);
    // Silences the mutant (it stays in the layer), or mixes it in again.
    static void MuteNote(clsTrack& layer);
    static void UnmuteNote(clsTrack& layer);
    // Moves the mutant to a cell; the working copy follows. Null when there is no mutant.
    clsNoteInfo* MoveNote(clsTrack& layer, int16_t Bar, int16_t Beat, int16_t Tick);

    // ---- Ending the review -------------------------------------------------------------------
    // The mutant becomes an ordinary note. Returns it (null when there was none).
    static clsNoteInfo* KeepNote(clsTrack& layer);
    // Takes the mutant out of the loop and the layer. Returns whether the rhythm lost a
    // note that belonged to it (an existing note; a proposal never belonged to it).
    bool DestroyNote(clsTrack* layer) const;
    // An existing note gets back the values it had when the edit began, in the loop too,
    // and is kept. Returns it (null when the layer has no mutant).
    clsNoteInfo* CancelEdit(clsTrack& layer);

private:
    NoteValues Values_;
    NoteValues OrigNote_;
    int16_t LoopBars_ = 1;
    int16_t LoopBeats_ = 4;
    int16_t LoopTicks_ = 4;
    bool bIsNew_ = true;
    bool bStructureSet_ = false;
};

}  // namespace tabulon
