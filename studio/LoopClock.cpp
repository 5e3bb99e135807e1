// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopClock.h"

#include <cmath>

namespace studio {

namespace {

// Beats a host may be off by its own arithmetic beyond its stated rounding.
constexpr double kSlack = 1e-6;
// Periods a client may miss in an xrun, for which the frame moves on without a relocation.
constexpr int64_t kSkippedPeriods = 8;

double validTempo(double bpm) { return std::isfinite(bpm) && bpm > 0.0 ? bpm : 0.0; }

double wrap(double beats, double loop) {
    double phase = std::fmod(beats, loop);
    if (phase < 0.0) phase += loop;
    return phase >= loop ? 0.0 : phase;
}

bool within(double value, const HostPosition& host) {
    return value >= host.beats - kSlack && value < host.beats + host.beat_resolution + kSlack;
}

}  // namespace

double LoopPhase::beatAt(double offset, double loopBeats) const {
    return wrap(beat + offset * beats_per_frame, loopBeats);
}

LoopClock::LoopClock(double loopBeats, double ownBeatsPerMinute)
    : loop_beats_(loopBeats), own_bpm_(ownBeatsPerMinute) {}

void LoopClock::setLoop(double loopBeats, double ownBeatsPerMinute) {
    loop_beats_ = loopBeats;
    own_bpm_ = ownBeatsPerMinute;
    anchored_ = false;
}

// The loop's unwrapped beats at host.frame, for a new anchor.
double LoopClock::anchorBeats(const HostPosition& host, const FoldedTempo& tempo, double rate) const {
    const double fromFrame = double(host.frame) * rate;
    // Without a tempo to follow the loop runs at its own from the transport's frame 0.
    if (tempo.own || !host.has_beats) return fromFrame;
    // A timeline that starts at frame 0 at this tempo gives the exact beats.
    if (within(fromFrame / tempo.factor, host)) return fromFrame;
    // A tempo change that keeps the position: the host's beats the old anchor reaches here.
    if (anchored_ && factor_ > 0.0) {
        const double continued = (anchor_beats_ + double(host.frame - anchor_frame_) * rate_) / factor_;
        if (within(continued, host)) return continued * tempo.factor;
    }
    return host.beats * tempo.factor;
}

LoopPhase LoopClock::follow(const HostPosition& host, uint32_t frames) {
    LoopPhase phase;
    const double hostBpm = validTempo(host.beats_per_minute);
    phase.tempo = foldTempo(hostBpm > 0.0 ? hostBpm : NAN, own_bpm_, fold_choice_);
    const double sampleRate = host.sample_rate > 0.0 ? host.sample_rate : 44100.0;
    const double rate = phase.tempo.beats_per_minute / 60.0 / sampleRate;
    if (!(loop_beats_ > 0.0) || !(rate > 0.0)) {
        anchored_ = false;
        return phase;
    }
    if (!host.rolling && !keep_looping_) {
        // Silent. The anchor is kept for a start where the transport stopped (whose host
        // may not have brought its beats up to date); a move while stopped drops it.
        if (host.frame != expected_frame_) anchored_ = false;
        expected_frame_ = host.frame;
        was_rolling_ = false;
        return phase;
    }

    // A transport change: a tempo change, or a frame other than the one the last period led
    // to (a relocation; while stopped, any move of the transport) takes the host's position.
    // A start or stop where the transport stands carries the loop's beats on from there.
    // A period the server ran without us (an xrun) moves the frame on by whole periods
    // without a relocation: the loop's place still follows from the frame.
    const int64_t ahead = host.frame - expected_frame_;
    const bool skipped = host.rolling && was_rolling_ && frames > 0 && ahead > 0 &&
                         ahead % int64_t(frames) == 0 && ahead / int64_t(frames) <= kSkippedPeriods;
    const bool moved = !anchored_ || hostBpm != host_bpm_ || phase.tempo.factor != factor_ || sampleRate != sample_rate_ ||
                       (host.frame != expected_frame_ && !skipped);
    if (moved || host.rolling != was_rolling_) {
        phase.reanchored = true;
        // Where the transport stands: at a start after looping on while stopped, the beats
        // it stopped at, not those the loop ran on to.
        anchor_beats_ = moved ? anchorBeats(host, phase.tempo, rate)
                              : anchor_beats_ + double(host.frame - anchor_frame_) * rate_;
        anchor_frame_ = host.frame;
        rate_ = rate;
        factor_ = phase.tempo.factor;
        host_bpm_ = hostBpm;
        sample_rate_ = sampleRate;
        was_rolling_ = host.rolling;
        stopped_frames_ = 0;
        anchored_ = true;
    }
    // Rolling, the transport's frame drives the loop; stopped, the frames played since.
    const int64_t frame = host.rolling ? host.frame : anchor_frame_ + stopped_frames_;
    phase.playing = true;
    phase.beats_per_frame = rate_;
    phase.beat = wrap(anchor_beats_ + double(frame - anchor_frame_) * rate_, loop_beats_);
    if (host.rolling) {
        expected_frame_ = host.frame + int64_t(frames);
    } else {
        expected_frame_ = host.frame;
        stopped_frames_ += frames;
    }
    return phase;
}

}  // namespace studio
