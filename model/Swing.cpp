// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Swing.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "NoteFeel.h"
#include "Numerics.h"
#include "SinglePrecision.h"
#include "clsNoteInfo.h"
#include "clsTrack.h"

namespace tabulon {

// Reads a rhythm's swing out of its notes' feel and writes a chosen percentage back into it.
// RhythmSwing and NotesShowSwing look across layers, while SwingChanges and ApplySwing work on one
// layer and share swungAlready, so the count matches what applying would change. Mutant notes are
// passed over throughout. No state is kept here: changes go through the layer's SetNoteFeel, which
// also moves notes already in the mix.
bool RhythmCanSwing(int16_t ticksPerBeat) { return ticksPerBeat == 4; }

bool IsOffTick(int16_t tick, int16_t ticksPerBeat) { return RhythmCanSwing(ticksPerBeat) && (tick == 2 || tick == 4); }

bool OnOffTick(const clsNoteInfo& note, int16_t ticksPerBeat) { return IsOffTick(note.Tick(), ticksPerBeat); }

float SwingFeel(int16_t percent) {
    // A percent of 80 is held at 50 and gives a feel of 0.5.
    const int16_t p = std::clamp<int16_t>(percent, 0, kMaxSwingPercent);
    return mixcore::to_single(double(p) / 100.0);
}

namespace {

// A note repeating every tick sounds on the off-ticks whatever its own tick.
bool soundsOnOffTicks(const clsNoteInfo& note, int16_t ticksPerBeat) {
    return RhythmCanSwing(ticksPerBeat) && (note.AllTicks() || OnOffTick(note, ticksPerBeat));
}

// The feel the note has on the off-ticks it sounds at.
float offTickFeel(const clsNoteInfo& note, int16_t ticksPerBeat) {
    // Tick 2 stands for both off-ticks, so a note on tick 4 is asked about there too.
    return positionFeel(note, GridPosition{note.RootBar(), note.Beat(), 2}, ticksPerBeat);
}

}  // namespace

bool NotesShowSwing(std::span<clsTrack* const> layers, int16_t ticksPerBeat) {
    for (const clsTrack* layer : layers)
        for (const auto& note : layer->ExistingNotes())
            if (!note->IsMutant() && soundsOnOffTicks(*note, ticksPerBeat)) return true;
    return false;
}

int16_t RhythmSwing(std::span<clsTrack* const> layers, int16_t ticksPerBeat) {
    // Keyed by the exact float, so feels that differ only slightly are counted apart. The map
    // stays empty when the rhythm cannot swing, which leaves the result at 0.
    std::map<float, int> counts;
    for (const clsTrack* layer : layers)
        for (const auto& note : layer->ExistingNotes())
            if (!note->IsMutant() && soundsOnOffTicks(*note, ticksPerBeat)) ++counts[offTickFeel(*note, ticksPerBeat)];
    float common = 0.0f;
    int most = 0;
    for (const auto& [feel, count] : counts)  // in rising order: a tie keeps the smaller feel
        if (count > most) {
            most = count;
            common = feel;
        }
    const int32_t percent = roundHalfEven(double(common) * 100.0);
    // Notes played early have a negative feel: a common -0.1 gives -10 and is reported as 0.
    return int16_t(std::clamp<int32_t>(percent, 0, kMaxSwingPercent));
}

namespace {

// The feel a swing gives a note: a note repeating every tick keeps its own place and swings
// its off-tick repeats instead.
float swungFeel(const clsNoteInfo& note, int16_t ticksPerBeat, float swing) {
    return !note.AllTicks() && OnOffTick(note, ticksPerBeat) ? swing : 0.0f;
}

int16_t swungRepeats(const clsNoteInfo& note, int16_t percent) {
    return note.AllTicks() ? std::clamp<int16_t>(percent, 0, kMaxSwingPercent) : note.RepeatSwing();
}

bool swungAlready(const clsNoteInfo& note, int16_t ticksPerBeat, int16_t percent, float swing) {
    // Exact float comparison works because SwingFeel gives the same value for the same percent,
    // and its limit of 0.5 lies within the range setNormPos keeps. Applying one percent twice
    // therefore changes nothing the second time.
    return note.NormPos() == swungFeel(note, ticksPerBeat, swing) && note.RepeatSwing() == swungRepeats(note, percent);
}

}  // namespace

int SwingChanges(const clsTrack& layer, int16_t ticksPerBeat, int16_t percent) {
    if (!RhythmCanSwing(ticksPerBeat)) return 0;
    const float swing = SwingFeel(percent);
    int changes = 0;
    for (const auto& note : layer.ExistingNotes())
        if (!note->IsMutant() && !swungAlready(*note, ticksPerBeat, percent, swing)) ++changes;
    return changes;
}

int ApplySwing(clsTrack& layer, int16_t ticksPerBeat, int16_t percent) {
    if (!RhythmCanSwing(ticksPerBeat)) return 0;
    const float swing = SwingFeel(percent);
    int changed = 0;
    for (const auto& item : layer.ExistingNotes()) {
        clsNoteInfo& note = *item;
        if (note.IsMutant() || swungAlready(note, ticksPerBeat, percent, swing)) continue;
        layer.SetNoteFeel(note, swungFeel(note, ticksPerBeat, swing), swungRepeats(note, percent));
        ++changed;
    }
    return changed;
}

}  // namespace tabulon
