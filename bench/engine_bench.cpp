// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's loop operations on the longest loop the program allows (4 bars of 5 beats
// at 80 beats per minute: 661500 frames, 33075 per beat), each beside a plain memory pass
// over the same buffers, so that the ratio of the two tells the cost on a shared machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "EngineState.h"
#include "SteadyLevel.h"
#include "mixcore.h"

namespace {

using mixcore::engine;

constexpr int32_t kLoopFrames = 661500;
constexpr int32_t kBeatFrames = 33075;
constexpr int32_t kNoteValues = 22050;  // half a second of a mono sample
constexpr int32_t kNotePosition = 300000;
constexpr float kPitch = 0.87f;

// A loop holding a realistic mix, and one mono note of decaying noise.
struct Loop {
    std::vector<int16_t> note;

    Loop() {
        set_volume_multiple(100.0f);
        free_buffers();
        alloc_buffers(kLoopFrames, kBeatFrames);
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> mix(-3000000, 3000000);
        for (int32_t i = 0; i < engine().loop_length; ++i) {
            engine().master_buffer[i] = mix(random);
            engine().reverb_buffer[i] = mix(random) / 4;
        }
        engine().reverb_amp = 0.6f;
        std::uniform_int_distribution<int32_t> noise(-32768, 32767);
        for (int32_t i = 0; i < kNoteValues; ++i)
            note.push_back(int16_t(noise(random) * (kNoteValues - i) / kNoteValues));
    }
};

Loop& loop() {
    static Loop instance;
    return instance;
}

int64_t sum_entries(const int32_t* values, int64_t count) {
    int64_t total = 0;
    for (int64_t i = 0; i < count; ++i) total += values[i];
    return total;
}

// Reads the note and the span of the loop that a paste of `frames` output frames touches.
void BM_NoteSpanPass(benchmark::State& state, int32_t frames) {
    const auto& note = loop().note;
    for (auto _ : state) {
        int64_t total = sum_entries(engine().master_buffer.get() + 2 * kNotePosition, 2 * int64_t(frames));
        for (int16_t v : note) total += v;
        benchmark::DoNotOptimize(total);
    }
}

// Pastes and removes in turn, so the loop stays as it was.
void BM_PasteNote(benchmark::State& state, float pitch) {
    const auto& note = loop().note;
    float volume = 73.0f;
    for (auto _ : state) {
        paste_buffer(note.data(), kNoteValues, kNotePosition, 1, volume, -0.3f, pitch);
        volume = -volume;
        benchmark::ClobberMemory();
    }
}

void BM_LoopPass(benchmark::State& state) {
    loop();
    const int64_t entries = engine().loop_length;
    for (auto _ : state) {
        int64_t total = sum_entries(engine().master_buffer.get(), entries) +
                        sum_entries(engine().reverb_buffer.get(), entries);
        benchmark::DoNotOptimize(total);
    }
}

void BM_PeakScan(benchmark::State& state) {
    loop();
    for (auto _ : state) {
        engine().peak_stale = true;
        benchmark::DoNotOptimize(set_scale());
    }
}

// The steady level on the longest loop, loud enough that most frames pass the ceiling: the
// scale and the limiter's gains, as every start of the loop works them out. Compare with
// BM_LoopPass (one pass over the loop).
void BM_SteadyLevelScale(benchmark::State& state) {
    loop();
    set_level_reference(1000000);
    for (auto _ : state) benchmark::DoNotOptimize(set_scale());
    state.counters["cut_db"] = limiter_cut_db();
    set_level_reference(0);
    set_scale();
}

void BM_Export(benchmark::State& state, int16_t channels, int32_t rate, int16_t bytes) {
    loop();
    std::vector<uint8_t> image(size_t(wavefile_output_size(channels, rate, bytes)));
    set_scale();
    for (auto _ : state) {
        master_to_wavefile(image.data(), channels, rate, bytes);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(BM_NoteSpanPass, note_span, kNoteValues);
BENCHMARK_CAPTURE(BM_PasteNote, own_pitch, 1.0f);
BENCHMARK_CAPTURE(BM_NoteSpanPass, pitched_note_span, int32_t(kNoteValues / double(kPitch)));
BENCHMARK_CAPTURE(BM_PasteNote, pitched, kPitch);
BENCHMARK(BM_LoopPass);
BENCHMARK(BM_PeakScan);
BENCHMARK(BM_SteadyLevelScale)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, cd_quality, int16_t(2), 44100, int16_t(2));
BENCHMARK_CAPTURE(BM_Export, low_quality, int16_t(1), 22050, int16_t(1));

}  // namespace

BENCHMARK_MAIN();
