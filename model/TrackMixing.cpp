// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Incremental mixing of a layer's notes into the master loop. A note goes in as one paste
// of the layer's sample at every grid position of its expansion and comes out as the same
// pastes with the volume negated; the engine truncates toward zero, so the loop returns
// to its former contents bit for bit.
#include <cmath>
#include <cstdio>
#include <string>

#include "MixRules.h"
#include "ModelErrors.h"
#include "NoteExpansion.h"
#include "NoteFeel.h"
#include "Numerics.h"
#include "ProgressIndicator.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon {

namespace {

// A ratio as people write it: 4.7e-10 rather than 0.000000.
std::string shortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

}  // namespace

void clsTrack::checkPaste(const clsNoteInfo& note, float volume, float pan) const {
    if (SongStructure_ == nullptr) throw MixError("the layer has no rhythm structure");
    if (!SampleLoaded_) throw MixError("the layer has no sample to mix");
    if (!std::isfinite(volume) || !std::isfinite(pan))
        throw MixError("a note's volume or pan is not a number");
    const double pitch = note.PitchRatio();
    if (!(pitch > 0.0) || !std::isfinite(pitch))
        throw MixError("a note's pitch ratio of " + shortNumber(pitch) + " cannot be played: it is not a positive number");
    // The engine resamples to count / pitch values, and its work grows with them.
    if (pitch < clsNoteInfo::kLowestPitchRatio)
        throw MixError("a note's pitch ratio of " + shortNumber(pitch) + " is too low to be played");
}

void clsTrack::PasteNote(const clsNoteInfo& note, float volume, float pan) {
    checkPaste(note, volume, pan);
    const clsSongStructure& song = *SongStructure_;
    const float pasteVolume = pasteVolumeFor(volume);
    // The layer's shaped sample: the loaded one itself while the shape is plain.
    const int16_t* samples = ShapedData().data();
    const int32_t count = ShapedCount();
    // Where a note moved before the loop's start goes depends on the engine's loop mode;
    // whoever switches the mode takes the notes out before and puts them back after, so
    // removal always finds the frames the note went in at.
    const bool seamless = seamless_loop() != 0;
    forEachGridPosition(note, song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), [&](GridPosition at) {
        const int32_t position = notePasteFrame(song, at, positionFeel(note, at, song.TicksPerBeat()), seamless);
        paste_buffer(samples, count, position, ShapedChannels_, pasteVolume, pan, note.PitchRatio());
    });
}

void clsTrack::ApplyNote(clsNoteInfo& note) {
    if (!IsAdded_) return;
    const PanWindow window = panWindowFor(Pan_);
    note.setAppliedPan(appliedPanFor(note.Pan(), window));
    note.setAppliedVolume(appliedVolumeFor(Volume_, note.Volume()));
    PasteNote(note, note.AppliedVolume(), note.AppliedPan());
    note.setIsApplied(true);
}

void clsTrack::SetMixedIn(bool remove, bool force) {
    PanWindow window{};
    if (remove) {
        if (!IsAdded_) return;
        // Check every paste before the first, so that a failure leaves the layer as it was.
        for (const auto& note : ExistingNotes_)
            if (note->IsApplied()) checkPaste(*note, -note->AppliedVolume(), note->AppliedPan());
        IsAdded_ = false;
    } else {
        if (!force && IsAdded_) return;
        window = panWindowFor(Pan_);
        CheckMixIn();
        IsAdded_ = true;
    }

    if (StatusBar_ && !StatusBar_->Active()) StatusBar_->Max_Let(NoteCount(), "Mixing...");
    for (const auto& item : ExistingNotes_) {
        clsNoteInfo& note = *item;
        if (remove) {
            if (note.IsApplied()) {
                PasteNote(note, -note.AppliedVolume(), note.AppliedPan());
                note.setIsApplied(false);
            }
        } else if (!note.IsApplied()) {
            note.setAppliedPan(appliedPanFor(note.Pan(), window));
            note.setAppliedVolume(appliedVolumeFor(Volume_, note.Volume()));
            PasteNote(note, note.AppliedVolume(), note.AppliedPan());
            note.setIsApplied(true);
        }
        if (StatusBar_) StatusBar_->Advance();
    }
}

void clsTrack::CheckMixIn() const {
    const PanWindow window = panWindowFor(Pan_);
    for (const auto& note : ExistingNotes_)
        if (!note->IsApplied())
            checkPaste(*note, appliedVolumeFor(Volume_, note->Volume()), appliedPanFor(note->Pan(), window));
}

void clsTrack::setIsAdded(bool v) {
    if (v && !IsAdded_) {
        SetMixedIn(false, false);
    } else if (!v && IsAdded_) {
        SetMixedIn(true, false);
    }
}

void clsTrack::setVolume(float v) {
    Volume_ = clampVolume(v);
    if (IsAdded_) {
        SetMixedIn(true, false);
        SetMixedIn(false, false);
    }
}

void clsTrack::setPan(float p) {
    Pan_ = clampPan(p);
    if (IsAdded_) {
        SetMixedIn(true, false);
        SetMixedIn(false, false);
    }
}

void clsTrack::RepasteApplied(bool remove) {
    if (!IsAdded_) return;
    for (const auto& note : ExistingNotes_)
        if (note->IsApplied()) checkPaste(*note, note->AppliedVolume(), note->AppliedPan());
    for (const auto& note : ExistingNotes_)
        if (note->IsApplied()) PasteNote(*note, remove ? -note->AppliedVolume() : note->AppliedVolume(), note->AppliedPan());
}

void clsTrack::SetNoteFeel(clsNoteInfo& note, float normPos) { SetNoteFeel(note, normPos, note.RepeatSwing()); }

void clsTrack::SetNoteFeel(clsNoteInfo& note, float normPos, int16_t repeatSwing) {
    const bool mixed = IsAdded_ && note.IsApplied();
    if (mixed) {
        checkPaste(note, note.AppliedVolume(), note.AppliedPan());
        PasteNote(note, -note.AppliedVolume(), note.AppliedPan());
    }
    note.setNormPos(normPos);
    if (repeatSwing != note.RepeatSwing()) note.setRepeatSwing(repeatSwing);
    if (mixed) PasteNote(note, note.AppliedVolume(), note.AppliedPan());
}

void clsTrack::RemoveAllMutants(bool Permanent) {
    for (size_t i = ExistingNotes_.size(); i-- > 0;) {
        clsNoteInfo& note = *ExistingNotes_[i];
        if (!note.IsMutant()) continue;
        if (IsAdded_ && note.IsApplied()) {
            PasteNote(note, -note.AppliedVolume(), note.AppliedPan());
            note.setIsApplied(false);
        }
        if (Permanent) ExistingNotes_.erase(ExistingNotes_.begin() + std::ptrdiff_t(i));
    }
}

void clsTrack::RestoreAllMutants() {
    if (IsAdded_) SetMixedIn(false, true);
}

}  // namespace tabulon
