// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Building a shaped layer sample against a plain memory pass over the same values: one
// second of a stereo sound through every effect (distortion, two smoothing passes, two
// chorus taps, the length fade) and through each effect alone, and a copy of the sound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ShapedSample.h"

namespace {

using namespace tabulon;

std::vector<int16_t> sound() {
    std::vector<int16_t> values(2 * 44100);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int16_t(20000.0 * std::exp(-double(i) / 30000.0) * std::sin(double(i) * 0.031));
    return values;
}

void shapeWith(benchmark::State& state, SoundShape shape) {
    const std::vector<int16_t> values = sound();
    for (auto _ : state) benchmark::DoNotOptimize(shapeSample(values, 2, shape));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

void BM_ShapeEveryEffect(benchmark::State& state) { shapeWith(state, {50, 40, 60, 70}); }
void BM_ShapeDistortion(benchmark::State& state) { shapeWith(state, {100, 40, 0, 0}); }
void BM_ShapeSmoothing(benchmark::State& state) { shapeWith(state, {100, 0, 0, 70}); }
void BM_ShapeChorus(benchmark::State& state) { shapeWith(state, {100, 0, 60, 0}); }
void BM_ShapeLength(benchmark::State& state) { shapeWith(state, {50, 0, 0, 0}); }

void BM_CopyPass(benchmark::State& state) {
    const std::vector<int16_t> values = sound();
    for (auto _ : state) {
        std::vector<int16_t> copy(values);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

BENCHMARK(BM_ShapeEveryEffect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeDistortion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeSmoothing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeChorus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeLength)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
