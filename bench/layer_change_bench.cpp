// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Changing the instrument of a layer as the layer panel does it (mix the layer out, load the
// new sample, mix it back in) against mixing the same layer out and in alone, in one run.
// The layer holds 80 notes, one on every tick of the longest loop: 4 bars of 5 beats of
// 4 ticks at 80 beats per minute.
#include <benchmark/benchmark.h>

#include "clsSongStructure.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace {

using namespace tabulon;

const char* const kSounds[] = {"KICK3", "SNARE4"};

struct LongestLoop {
    clsSongStructure song;
    clsTrack layer;

    LongestLoop() {
        set_volume_multiple(100.0f);
        song.SetStructure(4, 5, 4, 80);
        layer.setSongStructure(&song);
        layer.LoadTrackWave(kSounds[0], true);
        for (int16_t bar = 1; bar <= 4; ++bar)
            for (int16_t beat = 1; beat <= 5; ++beat)
                for (int16_t tick = 1; tick <= 4; ++tick)
                    layer.AddNoteByPos(bar, beat, tick, 0.8f, 0.2f, 1.0f, false, false, false, false, 0);
    }
};

void BM_ChangeInstrument(benchmark::State& state) {
    LongestLoop loop;
    int next = 1;
    for (auto _ : state) {
        loop.layer.setIsAdded(false);
        loop.layer.LoadTrackWave(kSounds[next], true);
        loop.layer.setIsAdded(true);
        next ^= 1;
    }
    state.counters["notes"] = loop.layer.NoteCount();
}

void BM_MixOutAndIn(benchmark::State& state) {
    LongestLoop loop;
    for (auto _ : state) {
        loop.layer.setIsAdded(false);
        loop.layer.setIsAdded(true);
    }
    state.counters["notes"] = loop.layer.NoteCount();
}

BENCHMARK(BM_ChangeInstrument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixOutAndIn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
