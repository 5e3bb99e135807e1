// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the seamless loop costs beside the loop as written, on the longest loop the program
// allows (4 bars of 5 beats at 80 beats per minute: 661500 frames).
//
// Each iteration times the subject in seamless mode and, right beside it, the same work in
// the loop as written, both in thread processor time; the reported time is the seamless
// one, and the counter x_as_written is the ratio of the two over the whole run, so that it
// stays meaningful on a shared, noisy machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <numbers>
#include <random>
#include <vector>

#include "EngineState.h"
#include "mixcore.h"

namespace {

constexpr int32_t kBeatFrames = 33075;
constexpr int32_t kFrames = kBeatFrames * 20;  // 661500
constexpr int32_t kTickFrames = 8269;
constexpr int32_t kNoteValues = 22050;  // half a second of a mono sample
constexpr int32_t kNotePosition = 300000;

struct Line {
    int32_t delay;
    float decay;
    int32_t type;
    int16_t channel;  // 2: both channels
};

// The "Multiple Delay" preset's nine lines, delays in frames.
constexpr Line kMultipleDelay[] = {
    {5568, 0.40f, 0, 0},  {5458, 0.41f, 0, 1},  {11191, 0.22f, 0, 0},
    {10861, 0.215f, 0, 1}, {16760, 0.15f, 0, 0}, {16484, 0.16f, 0, 1},
    {8380, 0.05f, 0, 0},  {8159, 0.052f, 0, 1}, {1, 0.95f, 2, 2},
};

// The lines one by one, each a pass of its own.
void rebuild_line_by_line() {
    delay_buffer_clear();
    for (const Line& line : kMultipleDelay) {
        if (line.channel == 2) delay_line_execute(line.delay, line.decay, line.type);
        else delay_line_channel(line.delay, line.decay, line.type, line.channel);
    }
    set_scale();  // the reverb is read from here on: a circular build is complete
}

// All lines in one pass, as the reverb monitor builds them, from nothing (as after a new
// preset: a rebuild after pastes would recompute only what they changed).
void rebuild_in_one_pass() {
    mixcore::forget_reverb_build(mixcore::engine());
    static const std::vector<mixcore_delay_line> lines = [] {
        std::vector<mixcore_delay_line> described;
        for (const Line& line : kMultipleDelay) described.push_back({line.delay, line.decay, line.type, line.channel});
        return described;
    }();
    delay_lines_build(lines.data(), int32_t(lines.size()));
    set_scale();
}

// A loop with a stereo hit on every tick (a falling sine under a decaying envelope), and
// one mono note of decaying noise.
struct Loop {
    std::vector<int16_t> note;

    Loop() {
        set_volume_multiple(100.0f);
        free_buffers();
        alloc_buffers(kFrames, kBeatFrames);
        std::vector<int16_t> hit(2 * 11025);
        for (int i = 0; i < 11025; ++i) {
            const double t = i / 44100.0;
            const double v = 20000 * std::exp(-t * 18) * std::sin(2 * std::numbers::pi * (180 - 400 * t) * t);
            hit[2 * i] = int16_t(v);
            hit[2 * i + 1] = int16_t(0.8 * v);
        }
        for (int32_t tick = 0; tick < 80; ++tick)
            paste_buffer(hit.data(), int32_t(hit.size()), tick * kTickFrames, 2, 40.0f + float(tick * 7 % 60),
                         float(tick % 5 - 2) / 2.0f, 1.0f);
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> noise(-32768, 32767);
        for (int32_t i = 0; i < kNoteValues; ++i)
            note.push_back(int16_t(noise(random) * (kNoteValues - i) / kNoteValues));
    }
};

Loop& loop() {
    static Loop instance;
    return instance;
}

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Times subject() in seamless mode and then in the loop as written.
template <class Subject>
void against_as_written(benchmark::State& state, Subject subject) {
    loop();
    double seamless_total = 0, written_total = 0;
    for (auto _ : state) {
        // Switching the mode lets go of the seamless reverb's turns: one untimed run in each
        // mode first, so that a timed run finds its buffers as in steady use.
        set_seamless_loop(1);
        subject();
        const double t0 = thread_seconds();
        subject();
        const double t1 = thread_seconds();
        set_seamless_loop(0);
        subject();
        const double t1b = thread_seconds();
        subject();
        const double t2 = thread_seconds();
        seamless_total += t1 - t0;
        written_total += t2 - t1b;
        state.SetIterationTime(t1 - t0);
    }
    set_seamless_loop(0);
    state.counters["x_as_written"] = seamless_total / written_total;
}

// A note that ends inside the loop, pasted and taken out again.
void BM_PasteInsideTheLoop(benchmark::State& state, float pitch) {
    against_as_written(state, [pitch] {
        const auto& note = loop().note;
        paste_buffer(note.data(), kNoteValues, kNotePosition, 1, 73.0f, -0.3f, pitch);
        paste_buffer(note.data(), kNoteValues, kNotePosition, 1, -73.0f, -0.3f, pitch);
        benchmark::ClobberMemory();
    });
}

// The nine-line reverb: built over two turns of the loop against one turn, the lines one
// by one (argument one_pass 0) or all in one pass (1). Counter x_line_by_line_cut: the
// seamless build against the cut build with the lines one by one, timed in the same run.
void BM_ReverbRebuild(benchmark::State& state) {
    const bool one_pass = state.range(0) != 0;
    against_as_written(state, [one_pass] {
        mixcore::engine().peak_stale = true;
        if (one_pass) rebuild_in_one_pass();
        else rebuild_line_by_line();
    });
    if (!one_pass) return;
    double seamless_total = 0, line_by_line_total = 0;
    for (int i = 0; i < 5; ++i) {
        set_seamless_loop(1);
        rebuild_in_one_pass();
        const double t0 = thread_seconds();
        rebuild_in_one_pass();
        const double t1 = thread_seconds();
        set_seamless_loop(0);
        mixcore::engine().peak_stale = true;
        rebuild_line_by_line();
        const double t2 = thread_seconds();
        seamless_total += t1 - t0;
        line_by_line_total += t2 - t1;
    }
    state.counters["x_line_by_line_cut"] = seamless_total / line_by_line_total;
}

BENCHMARK_CAPTURE(BM_PasteInsideTheLoop, own_pitch, 1.0f)->UseManualTime();
BENCHMARK_CAPTURE(BM_PasteInsideTheLoop, pitched, 0.87f)->UseManualTime();
BENCHMARK(BM_ReverbRebuild)->ArgName("one_pass")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
