// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A host's transport at the first frame of one period, in the terms every host can give:
// whether it rolls, its frame, its tempo and how many beats lie between its bar 1, beat 1
// and that frame. Each adapter fills one from its own API (JACK's position, an LV2
// time:Position) so that the timing core never sees a host type.
#pragma once

#include <cstdint>

namespace studio {

struct HostPosition {
    bool rolling = false;
    int64_t frame = 0;           // the transport's frame at the period's first frame
    double sample_rate = 44100;  // frames per second of the host
    // Beats per minute; 0 (or anything not finite and positive) when the host gives none.
    double beats_per_minute = 0;
    // Beats from bar 1, beat 1 to frame, when the host tells (has_beats). Hosts that count
    // whole ticks round that down: beat_resolution is one tick in beats (1 / ticks per
    // beat), so the true position lies in [beats, beats + beat_resolution). 0: exact.
    bool has_beats = false;
    double beats = 0;
    double beat_resolution = 0;
};

}  // namespace studio
