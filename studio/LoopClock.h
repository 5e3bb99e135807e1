// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the loop stands beside a host, period by period. The host's bar 1, beat 1 is the
// loop's start; the loop's phase is the host's beats since then (times the tempo's fold),
// modulo the loop's beats. The position is taken from the host at every transport change
// (start, stop, relocation, tempo change) and from then on derived from the transport's
// frame alone, in double precision, so that nothing accumulates between changes: however
// long the song, a period's phase is one multiplication away from its anchor.
//
// Hosts that count whole ticks round their beats down, and some (JACK's own transport
// master) lose a fraction of a tick at every period; the clock therefore reads the host's
// beats only when it anchors, and then prefers the exact value the frame gives when the
// host's timeline starts at frame 0 at this tempo, or the value that keeps the position
// continuous through a tempo change, whichever lies within the host's rounding.
#pragma once

#include <cstdint>

#include "HostPosition.h"
#include "TempoFold.h"

namespace studio {

// The loop's position for one period.
struct LoopPhase {
    bool playing = false;  // the loop sounds in this period
    double beat = 0;       // loop beats from the loop's start at the period's first frame, [0, loop)
    double beats_per_frame = 0;  // how fast the loop's beats advance within the period
    FoldedTempo tempo;           // the tempo the loop plays at, and how it was found
    bool reanchored = false;     // the position was taken from the host at this period

    // The loop's beat at frame offset of the period, wrapped into [0, loopBeats).
    double beatAt(double offset, double loopBeats) const;
};

class LoopClock {
public:
    // loopBeats: the loop's length in beats (bars x beats a bar); ownBeatsPerMinute: the
    // rhythm's own tempo, used when the host gives none that can be followed.
    LoopClock(double loopBeats, double ownBeatsPerMinute);

    // A new rhythm (or a changed one): the next period anchors afresh.
    void setLoop(double loopBeats, double ownBeatsPerMinute);
    // While the transport is stopped the loop is silent, or with keep on, runs on at the
    // tempo it had from where the transport stopped.
    void setKeepLoopingWhenStopped(bool keep) { keep_looping_ = keep; }
    // The fold the user chose (0.5, 1 or 2 loop beats per host beat), or 0 for the
    // automatic one. A change takes effect, re-anchored, at the next period.
    void setFoldChoice(double factor) { fold_choice_ = factor; }

    // The phase at the first frame of a period of `frames` frames that starts at host.
    LoopPhase follow(const HostPosition& host, uint32_t frames);

    double loopBeats() const { return loop_beats_; }

private:
    double anchorBeats(const HostPosition& host, const FoldedTempo& tempo, double rate) const;

    double loop_beats_;
    double own_bpm_;
    bool keep_looping_ = false;
    double fold_choice_ = 0;

    bool anchored_ = false;
    bool was_rolling_ = false;
    double factor_ = 0;           // the fold at the anchor (0: the loop's own tempo)
    double host_bpm_ = 0;         // the host's tempo at the anchor (0: none)
    double sample_rate_ = 0;
    // Where the next period starts when nothing jumps (while stopped: where it stands).
    int64_t expected_frame_ = 0;
    // The anchor: the loop's unwrapped beats at a frame, and loop beats per frame since.
    int64_t anchor_frame_ = 0;
    double anchor_beats_ = 0;
    double rate_ = 0;
    // While stopped and looping on: frames counted since the stop stand in for the frame.
    int64_t stopped_frames_ = 0;
};

}  // namespace studio
