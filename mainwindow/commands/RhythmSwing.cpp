// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RhythmSwing.h"

#include <algorithm>
#include <vector>

#include "Swing.h"
#include "TrackController.h"
#include "WindowHost.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {

namespace {

// Lists the tracks of all layers, muted ones included; the pointers are borrowed from the strips,
// so the list is made anew for each use.
std::vector<clsTrack*> everyLayer(WindowHost& host) {
    LayerAccess& layers = host.Layers();
    std::vector<clsTrack*> tracks;
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) tracks.push_back(&layers.Strip(layer).Track());
    return tracks;
}

}  // namespace

int16_t CurrentSwing(WindowHost& host) {
    const std::vector<clsTrack*> layers = everyLayer(host);
    const int16_t ticks = host.Song().TicksPerBeat();
    if (!RhythmCanSwing(ticks)) return 0;
    return NotesShowSwing(layers, ticks) ? RhythmSwing(layers, ticks) : host.Song().ChosenSwing();
}

void SetSwing(WindowHost& host, int16_t percent) {
    const int16_t ticks = host.Song().TicksPerBeat();
    // Kept before the early return below, so that a rhythm with no note to move still remembers
    // the choice, which CurrentSwing then returns.
    if (RhythmCanSwing(ticks)) host.Song().setChosenSwing(std::clamp<int16_t>(percent, 0, kMaxSwingPercent));
    int changes = 0;
    // A count first: with nothing to change, the loop is neither stopped nor marked as unsaved.
    for (const clsTrack* track : everyLayer(host)) changes += SwingChanges(*track, ticks, percent);
    if (changes == 0) return;
    host.DisableForm();
    // The notes move while the loop is stopped, and the mix is marked stale before the restart.
    host.ChangeLoop([&] {
        for (clsTrack* track : everyLayer(host)) ApplySwing(*track, ticks, percent);
    });
    host.Layers().ResetLoopDisplay();
    host.EnableForm();
}

}  // namespace tabulon
