// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Swing.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Numerics.h"
#include "SinglePrecision.h"
#include "clsNoteInfo.h"
#include "clsTrack.h"

namespace tabulon {

bool RhythmCanSwing(int16_t ticksPerBeat) { return ticksPerBeat == 4; }

bool IsOffTick(int16_t tick, int16_t ticksPerBeat) { return RhythmCanSwing(ticksPerBeat) && (tick == 2 || tick == 4); }

bool OnOffTick(const clsNoteInfo& note, int16_t ticksPerBeat) { return IsOffTick(note.Tick(), ticksPerBeat); }

float SwingFeel(int16_t percent) {
    const int16_t p = std::clamp<int16_t>(percent, 0, kMaxSwingPercent);
    return mixcore::to_single(double(p) / 100.0);
}

int16_t RhythmSwing(std::span<clsTrack* const> layers, int16_t ticksPerBeat) {
    std::map<float, int> counts;
    for (const clsTrack* layer : layers)
        for (const auto& note : layer->ExistingNotes())
            if (!note->IsMutant() && OnOffTick(*note, ticksPerBeat)) ++counts[note->NormPos()];
    float common = 0.0f;
    int most = 0;
    for (const auto& [feel, count] : counts)  // in rising order: a tie keeps the smaller feel
        if (count > most) {
            most = count;
            common = feel;
        }
    const int32_t percent = roundHalfEven(double(common) * 100.0);
    return int16_t(std::clamp<int32_t>(percent, 0, kMaxSwingPercent));
}

namespace {

// The feel a swing gives a note.
float swungFeel(const clsNoteInfo& note, int16_t ticksPerBeat, float swing) {
    return OnOffTick(note, ticksPerBeat) ? swing : 0.0f;
}

}  // namespace

int SwingChanges(const clsTrack& layer, int16_t ticksPerBeat, int16_t percent) {
    if (!RhythmCanSwing(ticksPerBeat)) return 0;
    const float swing = SwingFeel(percent);
    int changes = 0;
    for (const auto& note : layer.ExistingNotes())
        if (!note->IsMutant() && note->NormPos() != swungFeel(*note, ticksPerBeat, swing)) ++changes;
    return changes;
}

int ApplySwing(clsTrack& layer, int16_t ticksPerBeat, int16_t percent) {
    if (!RhythmCanSwing(ticksPerBeat)) return 0;
    const float swing = SwingFeel(percent);
    int changed = 0;
    for (const auto& item : layer.ExistingNotes()) {
        clsNoteInfo& note = *item;
        const float feel = swungFeel(note, ticksPerBeat, swing);
        if (note.IsMutant() || note.NormPos() == feel) continue;
        layer.SetNoteFeel(note, feel);
        ++changed;
    }
    return changed;
}

}  // namespace tabulon
