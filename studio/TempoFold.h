// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Which tempo the loop plays at beside a host: the host's own between 80 and 160 beats per
// minute; from 40 up to 80 twice as fast, above 160 up to 320 half as fast (one loop beat
// for two of the host's); without a tempo, or beyond 40-320, the rhythm's own tempo.
#pragma once

namespace studio {

struct FoldedTempo {
    double beats_per_minute = 0;  // the loop's tempo
    // Loop beats per host beat: 2, 1 or 0.5 when the host's tempo is followed; 0 when the
    // loop keeps its own tempo (own is then true).
    double factor = 0;
    bool own = true;
};

inline constexpr double kFoldLow = 80.0, kFoldHigh = 160.0;
inline constexpr double kFollowLow = 40.0, kFollowHigh = 320.0;

FoldedTempo foldTempo(double hostBeatsPerMinute, double ownBeatsPerMinute);

// The fold a user chose instead of the automatic one: loop beats per host beat (0.5, 1 or
// 2), followed at any finite, positive host tempo. 0 (or anything else): foldTempo.
FoldedTempo foldTempo(double hostBeatsPerMinute, double ownBeatsPerMinute, double chosenFactor);

}  // namespace studio
