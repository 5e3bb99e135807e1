// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A proposal from the click to the loop playing again with the new note in it, on the
// longest loop (tempo 80, 4 bars of 5 beats, 4 ticks: 661500 frames) with 16 layers of
// built-in instruments and the nine-line "Multiple Delay" reverb on, against one start of
// playback alone, timed in the same run on the virtual audio device.
//
// A proposal is: stop the loop for a restart (the device stays open), take the layer's
// earlier proposal out, draw the new one and paste it, rebuild the stale reverb (which also
// rescales the output), start the loop. The counters give each part and the ratio of the
// whole to play_start alone (from stopped, the device closed) over the run.
// Argument seamless: 0 the loop as written (tails cut), 1 the seamless loop the window plays
// by default (notes wrap, the reverb is built over two turns).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "NoteReview.h"
#include "ProgressIndicator.h"
#include "RandomSource.h"
#include "ReverbPresets.h"
#include "UniformProposer.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace {

using namespace tabulon;
using Clock = std::chrono::steady_clock;

class NoProgress : public ProgressIndicator {
public:
    void Max_Let(int16_t, const std::string&) override {}
    void Advance() override {}
    bool Active() const override { return false; }
};

const char* const kInstruments[16] = {"KICK1",   "SNARE1",  "CHHAT1",  "OHHAT1", "CONGHI1", "CONGLOW1",
                                      "CLAP2",   "COWBELL", "RIM1",    "SHAKER", "TAMBOURI", "LOWTOM",
                                      "MIDTOM",  "TIMBALHI", "WOODBLOK", "MARACAS"};

struct Rhythm {
    clsSongStructure song;
    std::vector<std::unique_ptr<clsTrack>> layers;
    clsReverbMonitor reverb;
    NoProgress progress;
    RandomSource random{12345};
    UniformProposer proposer;
    const RhythmShape shape{4, 5, 4};

    explicit Rhythm(bool seamless) {
        setenv("MIXCORE_AUDIO", "virtual", 0);
        set_volume_multiple(100.0f);
        set_seamless_loop(seamless ? 1 : 0);
        song.SetStructure(4, 5, 4, 80);
        for (const char* key : kInstruments) {
            auto layer = std::make_unique<clsTrack>();
            layer->setSongStructure(&song);
            layer->LoadTrackWave(key, true);
            // A grown rhythm: a handful of kept notes on every layer.
            for (int i = 0; i < 6; ++i) {
                NoteReview::AddProposal(*layer, proposer.Propose(*layer, shape, {}, random));
                layer->SelectAllMutants();
            }
            layers.push_back(std::move(layer));
        }
        SetReverbPreset(reverb, 2);
        reverb.setReverbOn(true);
        reverb.UpdateReverb(progress, song.UnitDelay());
    }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One rhythm per mode, built when its benchmark first runs (each takes the engine's loop).
Rhythm& rhythm_in(bool seamless) {
    if (seamless) {
        static Rhythm wrapped(true);
        return wrapped;
    }
    static Rhythm cut(false);
    return cut;
}

void BM_ProposalToSound(benchmark::State& state) {
    Rhythm& rhythm = rhythm_in(state.range(0) != 0);
    clsTrack& layer = *rhythm.layers[0];
    double stop = 0, paste = 0, reverb = 0, start = 0, startAlone = 0, total = 0;
    int failures = 0;
    for (auto _ : state) {
        // The proposal, as the click runs it: the window's stop before an edit keeps the
        // loop's device open for the start that follows.
        const auto t0 = Clock::now();
        play_stop_for_restart();
        const auto t1 = Clock::now();
        layer.RemoveAllMutants(true);
        const Proposal p = rhythm.proposer.Propose(layer, rhythm.shape, {}, rhythm.random);
        NoteReview::AddProposal(layer, p);
        rhythm.reverb.setMasterChanged(true);
        const auto t2 = Clock::now();
        if (rhythm.reverb.MasterChanged()) rhythm.reverb.UpdateReverb(rhythm.progress, rhythm.song.UnitDelay());
        const auto t3 = Clock::now();
        failures += play_start(4, 5) != 0;
        const auto t4 = Clock::now();

        // Beside it, one start of playback alone on the same loop, from stopped (Play).
        play_stop();
        const auto t5 = Clock::now();
        failures += play_start(4, 5) != 0;
        const auto t6 = Clock::now();

        stop += seconds(t1 - t0);
        paste += seconds(t2 - t1);
        reverb += seconds(t3 - t2);
        start += seconds(t4 - t3);
        total += seconds(t4 - t0);
        startAlone += seconds(t6 - t5);
        state.SetIterationTime(seconds(t4 - t0));
    }
    play_stop();
    const double n = double(state.iterations());
    state.counters["stop_ms"] = 1e3 * stop / n;
    state.counters["propose_paste_ms"] = 1e3 * paste / n;
    state.counters["reverb_rebuild_ms"] = 1e3 * reverb / n;
    state.counters["play_start_ms"] = 1e3 * start / n;
    state.counters["play_start_alone_ms"] = 1e3 * startAlone / n;
    state.counters["x_play_start_alone"] = total / startAlone;
    state.counters["reverb_share"] = reverb / total;
    if (failures) state.SkipWithError("the virtual device did not start");
}
BENCHMARK(BM_ProposalToSound)
    ->ArgName("seamless")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
