// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the plugin's audio thread costs: one second of the loop at 48000 Hz played frame by
// frame at the phase of the host's position (in blocks of 512 frames, and of 1 frame as the
// worst host cuts them), beside a plain copy of the same second out of the loop.
//
// Each iteration times the plugin's second and, right beside it, the copy, both in thread
// processor time; the reported time is the plugin's, and the counter x_copy is the ratio of
// the two over the whole run, so that it stays meaningful on a shared, noisy machine. The
// counter x_real_time says how many times faster than real time the second is played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "LoopPlayback.h"
#include "PreparedLoop.h"

namespace {

constexpr double kRate = 48000;
constexpr uint32_t kSecond = 48000;

// Two bars of four at 120 beats per minute, noise, with a note on every beat.
studio::PreparedLoop* makeLoop() {
    auto* loop = new studio::PreparedLoop;
    const size_t frames = size_t(4 * kRate);
    loop->frames.resize(frames * 2);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (float& v : loop->frames) v = noise(random);
    loop->beats = 8;
    loop->own_bpm = 120;
    for (int beat = 0; beat < 8; ++beat) {
        studio::LoopMidiEvent on;
        on.beat = beat;
        on.size = 3;
        on.bytes[0] = 0x99, on.bytes[1] = 36, on.bytes[2] = 100;
        loop->events.push_back(on);
    }
    return loop;
}

class CountingSink final : public tabulon_lv2::MidiSink {
public:
    void message(uint32_t, const uint8_t*, uint32_t) override { ++count; }
    uint64_t count = 0;
};

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_PluginSecond(benchmark::State& state) {
    const uint32_t block = uint32_t(state.range(0));
    tabulon_lv2::RetiredLoops retired;
    tabulon_lv2::LoopPlayback playback(kRate, retired);
    studio::PreparedLoop* loop = makeLoop();
    const std::vector<float> source = loop->frames;
    playback.offer(loop);
    tabulon_lv2::HostTransport host;
    studio::HostPosition start;
    start.rolling = true;
    start.sample_rate = kRate;
    start.beats_per_minute = 120;
    start.has_beats = true;
    host.given(start);
    std::vector<float> left(kSecond), right(kSecond);
    CountingSink midi;
    double plugin_total = 0, copy_total = 0;
    size_t at = 0;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        for (uint32_t done = 0; done < kSecond; done += block)
            playback.render(host, done, std::min(done + block, kSecond), 1.0f, left.data(), right.data(), &midi);
        const double t1 = thread_seconds();
        for (uint32_t i = 0; i < kSecond; ++i, at = (at + 1) % (source.size() / 2)) {
            left[i] = source[2 * at];
            right[i] = source[2 * at + 1];
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        const double t2 = thread_seconds();
        plugin_total += t1 - t0;
        copy_total += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["x_copy"] = plugin_total / copy_total;
    state.counters["x_real_time"] = double(state.iterations()) / plugin_total;
    benchmark::DoNotOptimize(midi.count);
}

BENCHMARK(BM_PluginSecond)->ArgName("block")->Arg(512)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
