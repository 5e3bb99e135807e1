// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RhythmSwing.h"

#include <vector>

#include "Swing.h"
#include "TrackController.h"
#include "WindowHost.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {

namespace {

std::vector<clsTrack*> everyLayer(WindowHost& host) {
    LayerAccess& layers = host.Layers();
    std::vector<clsTrack*> tracks;
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) tracks.push_back(&layers.Strip(layer).Track());
    return tracks;
}

}  // namespace

int16_t CurrentSwing(WindowHost& host) { return RhythmSwing(everyLayer(host), host.Song().TicksPerBeat()); }

void SetSwing(WindowHost& host, int16_t percent) {
    const int16_t ticks = host.Song().TicksPerBeat();
    int changes = 0;
    for (const clsTrack* track : everyLayer(host)) changes += SwingChanges(*track, ticks, percent);
    if (changes == 0) return;
    host.DisableForm();
    host.ChangeLoop([&] {
        for (clsTrack* track : everyLayer(host)) ApplySwing(*track, ticks, percent);
    });
    host.Layers().ResetLoopDisplay();
    host.EnableForm();
}

}  // namespace tabulon
