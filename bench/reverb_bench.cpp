// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reverb rebuild on the longest loop the program allows (tempo 80, 4 bars of 5 beats: 661500
// frames), with every tick of the loop holding a note.
//
// Each iteration times the subject and, right beside it, a plain memory pass that sums the
// master and reverb buffers, both in thread processor time; the reported time is the
// subject's, and the counter x_memory_pass is the ratio of the two over the whole run, so it
// stays meaningful on a shared, noisy machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <numbers>
#include <vector>

#include "EchoSpan.h"
#include "EngineState.h"
#include "OneFrameLanesWide.h"
#include "mixcore.h"

namespace {

constexpr int32_t kBeatFrames = 33075;  // 2646000 / 80
constexpr int32_t kBars = 4;
constexpr int32_t kBeatsPerBar = 5;
constexpr int32_t kTicksPerBeat = 4;
constexpr int32_t kFrames = kBeatFrames * kBars * kBeatsPerBar;  // 661500
constexpr int32_t kTickFrames = 8269;  // 33075 / 4, rounded half to even
constexpr int32_t kNoteFrames = 11025;

struct Line {
    float delay_units;
    float decay;
    int32_t type;
    int16_t channel;  // 2: both channels
    bool in_frames;   // the delay is given in frames, not in units of 5513 frames
};

// The nine lines of the "Multiple Delay" preset, in order.
constexpr Line kMultipleDelay[] = {
    {1.01f, 0.40f, 0, 0, false},  {0.99f, 0.41f, 0, 1, false},  {2.03f, 0.22f, 0, 0, false},
    {1.97f, 0.215f, 0, 1, false}, {3.04f, 0.15f, 0, 0, false},  {2.99f, 0.16f, 0, 1, false},
    {1.52f, 0.05f, 0, 0, false},  {1.48f, 0.052f, 0, 1, false}, {1.0f, 0.95f, 2, 2, true},
};

int32_t delay_frames(const Line& line) {
    const double x = line.in_frames ? double{line.delay_units} : double{line.delay_units} * 5513;
    return static_cast<int32_t>(std::nearbyint(x));  // ties to even
}

void apply(const Line& line) {
    if (line.channel == 2)
        delay_line_execute(delay_frames(line), line.decay, line.type);
    else
        delay_line_channel(delay_frames(line), line.decay, line.type, line.channel);
}

// The lines one by one, each a pass over the loop.
void rebuild_line_by_line() {
    delay_buffer_clear();
    for (const Line& line : kMultipleDelay) apply(line);
}

// All lines in one pass, as the reverb monitor builds them.
void rebuild_reverb() {
    static const std::vector<mixcore_delay_line> lines = [] {
        std::vector<mixcore_delay_line> described;
        for (const Line& line : kMultipleDelay)
            described.push_back({delay_frames(line), line.decay, line.type, line.channel});
        return described;
    }();
    delay_lines_build(lines.data(), static_cast<int32_t>(lines.size()));
}

// A drum-like stereo hit of our own: a falling sine under a decaying envelope.
std::vector<int16_t> make_hit() {
    std::vector<int16_t> hit(2 * kNoteFrames);
    for (int i = 0; i < kNoteFrames; ++i) {
        const double t = i / 44100.0;
        const double v = 20000 * std::exp(-t * 18) * std::sin(2 * std::numbers::pi * (180 - 400 * t) * t);
        hit[2 * i] = static_cast<int16_t>(v);
        hit[2 * i + 1] = static_cast<int16_t>(0.8 * v);
    }
    return hit;
}

// The loop, filled once per program with a note on every tick.
struct FullLoop {
    std::vector<int16_t> hit = make_hit();
    std::vector<int32_t> echoes;  // the reverb before the smoothing line

    FullLoop() {
        free_buffers();
        alloc_buffers(kFrames, kBeatFrames);
        set_volume_multiple(100.0f);
        const int32_t ticks = kBars * kBeatsPerBar * kTicksPerBeat;
        for (int32_t tick = 0; tick < ticks; ++tick) {
            const float volume = 40.0f + static_cast<float>(tick * 7 % 60);
            const float pan = static_cast<float>(tick % 5 - 2) / 2.0f;
            paste(tick * kTickFrames, volume, pan);
        }
        delay_buffer_clear();
        for (int i = 0; i < 8; ++i) apply(kMultipleDelay[i]);
        const auto& e = mixcore::engine();
        echoes.assign(e.reverb_buffer.get(), e.reverb_buffer.get() + e.loop_length);
    }

    void paste(int32_t position, float volume, float pan) {
        paste_buffer(hit.data(), static_cast<int32_t>(hit.size()), position, 2, volume, pan, 1.0f);
    }

    void restore_echoes() {
        std::memcpy(mixcore::engine().reverb_buffer.get(), echoes.data(),
                    echoes.size() * sizeof(int32_t));
    }
};

FullLoop& loop() {
    static FullLoop instance;
    return instance;
}

int64_t memory_pass() {
    const auto& e = mixcore::engine();
    const int32_t* master = e.master_buffer.get();
    const int32_t* reverb = e.reverb_buffer.get();
    int64_t sum = 0;
    for (int32_t i = 0; i < e.loop_length; ++i) sum += int64_t{master[i]} + reverb[i];
    return sum;
}

// Seconds of processor time this thread has used: other programs on the machine that take
// the processor away in mid-pass do not count.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs prepare (untimed), then the subject (timed), then a memory pass (timed apart).
template <class Prepare, class Subject>
void measure(benchmark::State& state, Prepare prepare, Subject subject) {
    loop();
    double subject_total = 0, memory_total = 0;
    for (auto _ : state) {
        prepare();
        const double t0 = thread_seconds();
        subject();
        const double t1 = thread_seconds();
        benchmark::DoNotOptimize(memory_pass());
        const double t2 = thread_seconds();
        subject_total += t1 - t0;
        memory_total += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["x_memory_pass"] = subject_total / memory_total;
}

void BM_MemoryPass(benchmark::State& state) {
    measure(state, [] {}, [] { benchmark::DoNotOptimize(memory_pass()); });
}

// The build from nothing: what a new loop, a new preset or a new mode costs.
void forget_last_build() { mixcore::forget_reverb_build(mixcore::engine()); }

void BM_FullRebuild(benchmark::State& state) {
    measure(state, forget_last_build, rebuild_reverb);
}

void BM_FullRebuildLineByLine(benchmark::State& state) {
    measure(state, [] {}, rebuild_line_by_line);
}

// One line on the echoes of the first eight: args type, channel (2 both), delay in frames.
void BM_Line(benchmark::State& state) {
    const float gain = state.range(2) == 1 ? 0.95f : 0.41f;
    const Line line{static_cast<float>(state.range(2)), gain, static_cast<int32_t>(state.range(0)),
                    static_cast<int16_t>(state.range(1)), true};
    measure(state, [] { loop().restore_echoes(); }, [&] { apply(line); });
}

// Edit, rebuild, rescale: a note pasted at the given tick of the first `bars` bars, as a
// proposal repeats it (taken out again on the next iteration, so the loop stays as it is),
// the wet volume, the reverb rebuild (of what the pastes changed) and the new output scale.
// Argument full 1: the whole reverb built again.
void BM_EditRebuildRescale(benchmark::State& state) {
    const int32_t tick = static_cast<int32_t>(state.range(0));
    const int32_t bars = static_cast<int32_t>(state.range(1));
    const bool full = state.range(2) != 0;
    float volume = 70.0f;
    rebuild_reverb();
    measure(state, [&] { if (full) forget_last_build(); }, [&] {
        for (int32_t bar = 0; bar < bars; ++bar)
            loop().paste((bar * kBeatsPerBar * kTicksPerBeat + tick) * kTickFrames + 100, volume, 0.3f);
        volume = -volume;
        set_reverbamp(0.025f);
        rebuild_reverb();
        benchmark::DoNotOptimize(set_scale());
    });
}

// The rescale step alone, for its share of the path above: the reverb weight marks the peak
// stale, so set_scale scans the whole loop.
void BM_Rescale(benchmark::State& state) {
    measure(state, [] {}, [] {
        set_reverbamp(0.025f);
        benchmark::DoNotOptimize(set_scale());
    });
}

// The floor of any exact build of these lines, in three parts, each timed against the same
// memory pass. Together they bound what one thread can reach, however the work is arranged.

// The traffic no build avoids: the loop's master read once and a reverb of its size written.
void BM_FloorStream(benchmark::State& state) {
    static std::vector<int32_t> written(size_t(2) * kFrames);
    measure(state, [] {}, [] {
        const int32_t* master = mixcore::engine().master_buffer.get();
        std::memcpy(written.data(), master, written.size() * sizeof(int32_t));
        benchmark::ClobberMemory();
    });
}

// Values with no pattern, for the arithmetic floors: |v| below 2^(31 - shift).
std::vector<int32_t> scrambled(size_t count, int shift) {
    std::vector<int32_t> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = int32_t(uint32_t(i) * 2654435761u) >> shift;
    return values;
}

// The echo arithmetic of the eight per-channel lines (four a channel: each value of the loop
// takes four echoes) with every operand in the first-level cache, at the build's widest.
void BM_FloorEchoArithmetic(benchmark::State& state) {
    constexpr int64_t kSpan = 1024;
    static std::vector<int32_t> block = scrambled(4 * kSpan, 2);
    int32_t* source = block.data();
    int32_t* master = source + kSpan;
    int32_t* stage = master + kSpan;
    int32_t* written = stage + kSpan;
    mixcore::effects::ExactGain gains[4];
    for (int k = 0; k < 4; ++k) gains[k] = *mixcore::effects::exact_gain(kMultipleDelay[2 * k].decay);
    measure(state, [] {}, [&] {
        for (int64_t done = 0; done < 2 * int64_t{kFrames}; done += kSpan)
            for (const auto& gain : gains) mixcore::echo_span<0>(source, master, stage, written, kSpan, gain);
        benchmark::ClobberMemory();
    });
}

// The one-frame feedback line's arithmetic over every value of the loop, in the build's eight
// wide lanes, on a stretch that stays in the first-level cache.
void BM_FloorOneFrameArithmetic(benchmark::State& state) {
    constexpr int64_t kLaneFrames = 256;
    static std::vector<int32_t> values = scrambled(size_t(2) * mixcore::kWideLanes * kLaneFrames, 8);
    const auto gain = *mixcore::effects::exact_gain(0.95f);
    if (!mixcore::lanes_wide_usable(gain)) {
        state.SkipWithError("no wide lanes on this processor");
        return;
    }
    int64_t first[mixcore::kWideLanes];
    for (int j = 0; j < mixcore::kWideLanes; ++j) first[j] = j * kLaneFrames;
    int32_t source[2 * mixcore::kWideLanes] = {};
    measure(state, [] {}, [&] {
        for (int64_t done = 0; done < kFrames; done += mixcore::kWideLanes * kLaneFrames)
            mixcore::lanes_wide(values.data(), first, kLaneFrames, source, gain, true);
        benchmark::ClobberMemory();
    });
}

}  // namespace

BENCHMARK(BM_MemoryPass)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRebuild)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRebuildLineByLine)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Line)
    ->ArgNames({"type", "channel", "delay"})
    ->Args({0, 2, 5568})
    ->Args({1, 2, 5568})
    ->Args({2, 2, 5568})
    ->Args({0, 0, 5568})
    ->Args({1, 1, 5568})
    ->Args({2, 0, 5568})
    ->Args({2, 2, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditRebuildRescale)
    ->ArgNames({"tick", "bars", "full"})
    ->Args({3, 1, 1})
    ->Args({3, 1, 0})
    ->Args({40, 1, 0})
    ->Args({70, 1, 0})
    ->Args({3, 4, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rescale)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorStream)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorEchoArithmetic)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorOneFrameArithmetic)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
