// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace studio {
namespace {

constexpr double kLoopBeats = 16.0;  // 4 bars of 4 beats
constexpr double kOwnTempo = 100.0;
constexpr double kTick = 1.0 / 1920.0;  // JACK's own transport master counts 1920 ticks a beat

// A host rolling at frame with tempo bpm, whose beats are those of a timeline that starts
// at frame 0 at that tempo, rounded down to whole ticks.
HostPosition rolling(int64_t frame, double bpm, double rate = 44100.0) {
    HostPosition host;
    host.rolling = true;
    host.frame = frame;
    host.sample_rate = rate;
    host.beats_per_minute = bpm;
    host.has_beats = true;
    host.beat_resolution = kTick;
    host.beats = std::floor(double(frame) * bpm / 60.0 / rate / kTick) * kTick;
    return host;
}

double exactLoopBeat(int64_t frame, double bpm, double factor = 1.0, double rate = 44100.0) {
    return std::fmod(double(frame) * bpm / 60.0 / rate * factor, kLoopBeats);
}

// One period of the clock, from a fresh clock, for each transport state of the table.
TEST(LoopClock, FirstPeriodPhaseFromTransportState) {
    struct Case {
        const char* what;
        HostPosition host;
        bool playing;
        double beat, beatsPerBeat;
        bool own;
    };
    HostPosition noTempo = rolling(44100, 0.0);
    noTempo.has_beats = false;
    HostPosition tooFast = rolling(44100, 400.0);
    HostPosition stopped = rolling(44100, 120.0);
    stopped.rolling = false;
    // A host whose bar 1 is not at frame 0, telling its beats exactly.
    HostPosition offsetSong = rolling(50000, 120.0);
    offsetSong.beats = 9.25;
    offsetSong.beat_resolution = 0.0;
    const Case cases[] = {
        {"bar 1 beat 1 is the loop's start", rolling(0, 120.0), true, 0.0, 1.0, false},
        {"bar 3 beat 2", rolling(9 * 22050, 120.0), true, 9.0, 1.0, false},
        {"one loop on wraps to its start", rolling(16 * 22050, 120.0), true, 0.0, 1.0, false},
        {"between ticks: the frame's exact beats", rolling(12345, 120.0), true, 12345.0 / 22050.0, 1.0, false},
        {"48000 Hz", rolling(7 * 24000 + 17, 120.0, 48000.0), true, 7.0 + 17.0 / 24000.0, 1.0, false},
        {"slow host: two loop beats a beat", rolling(44100, 60.0), true, 2.0, 2.0, false},
        {"fast host: one loop beat in two", rolling(44100 * 3, 240.0), true, 6.0, 0.5, false},
        {"no tempo: own tempo from frame 0", noTempo, true, kOwnTempo / 60.0, 0.0, true},
        {"beyond 320: own tempo", tooFast, true, kOwnTempo / 60.0, 0.0, true},
        {"stopped: silent", stopped, false, 0.0, 0.0, false},
        {"host's own bar 1 elsewhere", offsetSong, true, 9.25, 1.0, false},
    };
    for (const Case& c : cases) {
        LoopClock clock(kLoopBeats, kOwnTempo);
        const LoopPhase phase = clock.follow(c.host, 256);
        EXPECT_EQ(phase.playing, c.playing) << c.what;
        if (!c.playing) continue;
        EXPECT_NEAR(phase.beat, c.beat, 1e-9) << c.what;
        EXPECT_EQ(phase.tempo.factor, c.beatsPerBeat) << c.what;
        EXPECT_EQ(phase.tempo.own, c.own) << c.what;
        EXPECT_TRUE(phase.reanchored) << c.what;
        EXPECT_DOUBLE_EQ(phase.beats_per_frame, phase.tempo.beats_per_minute / 60.0 / c.host.sample_rate) << c.what;
    }
}

// A host like JACK's own transport master: it adds each period's ticks to whole ticks, so
// its beats fall behind the frame a little more every period. The loop keeps to the frame.
TEST(LoopClock, NoDriftOverAnHourOfPeriods) {
    LoopClock clock(kLoopBeats, kOwnTempo);
    const uint32_t period = 1024;
    HostPosition host = rolling(0, 123.0);
    double hostTicks = 0.0;
    double worst = 0.0;
    for (int64_t frame = 0; frame < int64_t(44100) * 3600; frame += period) {
        host.frame = frame;
        host.beats = hostTicks * kTick;
        const LoopPhase phase = clock.follow(host, period);
        ASSERT_EQ(phase.reanchored, frame == 0);
        double error = std::fabs(phase.beat - exactLoopBeat(frame, 123.0));
        error = std::min(error, kLoopBeats - error);
        worst = std::max(worst, error);
        hostTicks += std::floor(period * 1920.0 * 123.0 / (44100.0 * 60.0));
    }
    // Far below one frame (123 / 60 / 44100 beats).
    EXPECT_LT(worst, 1e-7);
}

// Periods missed in an xrun move the frame on by whole periods: no relocation, and the
// host's lagging beats are not taken.
TEST(LoopClock, MissedPeriodsAreNoRelocation) {
    LoopClock clock(kLoopBeats, kOwnTempo);
    const uint32_t period = 256;
    HostPosition host = rolling(0, 120.0);
    clock.follow(host, period);
    host.beats = 0.001;  // far behind
    for (const int64_t frame : {int64_t(period), int64_t(4 * period), int64_t(5 * period)}) {
        host.frame = frame;
        const LoopPhase phase = clock.follow(host, period);
        EXPECT_FALSE(phase.reanchored) << frame;
        EXPECT_NEAR(phase.beat, exactLoopBeat(frame, 120.0), 1e-9) << frame;
    }
}

// Changes while rolling, period by period: each re-anchors where it happens and the phase
// then runs on from the frame.
TEST(LoopClock, ReanchorsAtEveryTransportChange) {
    LoopClock clock(kLoopBeats, kOwnTempo);
    const uint32_t period = 512;
    struct Step {
        const char* what;
        HostPosition host;
        bool reanchored;
        double beat;
    };
    // After a relocation to bar 3 beat 2, a host with a tempo map changes from 120 to 90
    // two periods on, keeping its position.
    const int64_t bar3 = 9 * 22050;
    const int64_t change = bar3 + 2 * period;
    const double beatsAtChange = 9.0 + 2.0 * period / 22050.0;
    HostPosition mapped = rolling(change, 90.0);
    mapped.beats = std::floor(beatsAtChange / kTick) * kTick;
    HostPosition mappedOn = mapped;
    mappedOn.frame += period;
    mappedOn.beats += period * 1.5 / 44100.0;
    HostPosition stopped = rolling(400000, 96.0);
    stopped.rolling = false;
    const std::vector<Step> steps = {
        {"start", rolling(0, 120.0), true, 0.0},
        {"rolls on", rolling(period, 120.0), false, exactLoopBeat(period, 120.0)},
        {"relocation to bar 3 beat 2", rolling(bar3, 120.0), true, 9.0},
        {"rolls on", rolling(bar3 + period, 120.0), false, exactLoopBeat(bar3 + period, 120.0)},
        {"tempo change, position kept", mapped, true, beatsAtChange},
        {"rolls on at the new tempo", mappedOn, false, beatsAtChange + period * 1.5 / 44100.0},
        {"tempo change, position recomputed from the frame", rolling(300000, 96.0), true,
         exactLoopBeat(300000, 96.0)},
        {"stop", stopped, false, 0.0},
        {"start again where it stopped", rolling(400000, 96.0), true, exactLoopBeat(400000, 96.0)},
    };
    for (const Step& step : steps) {
        const LoopPhase phase = clock.follow(step.host, period);
        if (!step.host.rolling) {
            EXPECT_FALSE(phase.playing) << step.what;
            continue;
        }
        EXPECT_TRUE(phase.playing) << step.what;
        EXPECT_EQ(phase.reanchored, step.reanchored) << step.what;
        EXPECT_NEAR(phase.beat, step.beat, 1e-9) << step.what;
    }
}

// JACK's own transport master brings its beats up to date only at a relocation or a tempo
// change: a start where the transport stopped carries the loop's beats on from the frame.
TEST(LoopClock, StartWhereItStoppedCarriesOn) {
    LoopClock clock(kLoopBeats, kOwnTempo);
    const uint32_t period = 256;
    HostPosition host = rolling(0, 120.0);
    const int64_t stop = 400 * period;
    for (host.frame = 0; host.frame < stop; host.frame += period) clock.follow(host, period);
    host.frame = stop;
    host.beats = 4.5;  // lagging well behind the frame's 4.6439...
    host.rolling = false;
    EXPECT_FALSE(clock.follow(host, period).playing);
    EXPECT_FALSE(clock.follow(host, period).playing);
    host.rolling = true;
    const LoopPhase phase = clock.follow(host, period);
    EXPECT_TRUE(phase.reanchored);
    EXPECT_NEAR(phase.beat, exactLoopBeat(stop, 120.0), 1e-9);
    // Moved while stopped: the host's position again.
    host.rolling = false;
    clock.follow(host, period);
    host.frame = 9 * 22050;
    host.beats = 9.0;
    clock.follow(host, period);
    host.rolling = true;
    EXPECT_NEAR(clock.follow(host, period).beat, 9.0, 1e-9);
}

TEST(LoopClock, KeepsLoopingWhenStoppedFromTheStopPosition) {
    LoopClock clock(kLoopBeats, kOwnTempo);
    clock.setKeepLoopingWhenStopped(true);
    const uint32_t period = 1000;
    clock.follow(rolling(0, 120.0), period);
    HostPosition stopped = rolling(period, 120.0);
    stopped.rolling = false;
    // The transport stands still; the loop runs on from its frame at the same tempo.
    for (int i = 0; i < 5; ++i) {
        const LoopPhase phase = clock.follow(stopped, period);
        EXPECT_TRUE(phase.playing);
        EXPECT_EQ(phase.reanchored, i == 0);
        EXPECT_NEAR(phase.beat, exactLoopBeat(int64_t(period) * (i + 1), 120.0), 1e-9) << i;
    }
    // A relocation while stopped moves the loop there.
    stopped.frame = 9 * 22050;
    stopped.beats = 9.0;
    const LoopPhase moved = clock.follow(stopped, period);
    EXPECT_TRUE(moved.reanchored);
    EXPECT_NEAR(moved.beat, 9.0, 1e-9);
}

TEST(LoopClock, BeatWithinThePeriodWraps) {
    LoopClock clock(kLoopBeats, kOwnTempo);
    const LoopPhase phase = clock.follow(rolling(16 * 22050 - 100, 120.0), 256);
    EXPECT_NEAR(phase.beatAt(0, kLoopBeats), kLoopBeats - 100.0 / 22050.0, 1e-9);
    EXPECT_NEAR(phase.beatAt(100, kLoopBeats), 0.0, 1e-9);
    EXPECT_NEAR(phase.beatAt(150, kLoopBeats), 50.0 / 22050.0, 1e-9);
}

TEST(LoopClock, NewLoopAnchorsAgain) {
    LoopClock clock(kLoopBeats, kOwnTempo);
    clock.follow(rolling(0, 120.0), 512);
    clock.setLoop(8.0, kOwnTempo);
    const LoopPhase phase = clock.follow(rolling(512 + 9 * 22050, 120.0), 512);
    EXPECT_TRUE(phase.reanchored);
    EXPECT_NEAR(phase.beat, std::fmod(9.0 + 512.0 / 22050.0, 8.0), 1e-9);
}

// A fold chosen while the song rolls takes effect at once: the loop's place becomes the
// host's beats times the new fold, and the loop runs at the new rate from there.
TEST(LoopClock, ChosenFoldReanchorsAtTheHostsBeats) {
    LoopClock clock(kLoopBeats, kOwnTempo);
    const uint32_t period = 512;
    clock.follow(rolling(0, 120.0), period);
    clock.follow(rolling(period, 120.0), period);
    clock.setFoldChoice(2.0);
    const LoopPhase doubled = clock.follow(rolling(2 * period, 120.0), period);
    EXPECT_TRUE(doubled.reanchored);
    EXPECT_EQ(doubled.tempo.factor, 2.0);
    EXPECT_NEAR(doubled.beat, exactLoopBeat(2 * period, 120.0, 2.0), 1e-9);
    EXPECT_NEAR(doubled.beats_per_frame, 240.0 / 60.0 / 44100.0, 1e-15);
    const LoopPhase on = clock.follow(rolling(3 * period, 120.0), period);
    EXPECT_FALSE(on.reanchored);
    EXPECT_NEAR(on.beat, exactLoopBeat(3 * period, 120.0, 2.0), 1e-9);
    clock.setFoldChoice(0.0);
    const LoopPhase back = clock.follow(rolling(4 * period, 120.0), period);
    EXPECT_TRUE(back.reanchored);
    EXPECT_NEAR(back.beat, exactLoopBeat(4 * period, 120.0), 1e-9);
}

}  // namespace
}  // namespace studio
