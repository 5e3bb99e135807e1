// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The model's mixing against the engine work it stands for: mixing a whole layer out and
// in, and the rebuild of 16 layers after a structure change, each compared with the same
// number of bare paste_buffer calls (and the same reallocation) in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "MixRules.h"
#include "NoteExpansion.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace {

using namespace tabulon;

constexpr int kNotesPerLayer = 4;  // each repeats on all 80 ticks of 4 bars x 5 beats x 4 ticks
constexpr int kLayers = 16;
const char* const kSounds[] = {"KICK3", "SNARE1", "CHHAT1", "CONGHI1"};

struct Rhythm {
    clsSongStructure song;
    std::vector<std::unique_ptr<clsTrack>> layers;

    explicit Rhythm(int layerCount) {
        set_volume_multiple(100.0f);
        song.SetStructure(4, 5, 4, 80);
        for (int i = 0; i < layerCount; ++i) {
            auto layer = std::make_unique<clsTrack>();
            layer->setSongStructure(&song);
            layer->LoadTrackWave(kSounds[i % 4], true);
            layer->setVolume(0.4f + 0.03f * float(i));
            layer->setPan(-0.5f + 0.06f * float(i));
            for (int n = 0; n < kNotesPerLayer; ++n)
                layer->AddNoteByPos(1, int16_t(1 + n), 1, 0.5f + 0.1f * float(n), -0.3f + 0.2f * float(n), 1.0f,
                                    true, false, true, true, 0);
            layers.push_back(std::move(layer));
        }
    }
};

// The pastes a layer's notes stand for: sample, position, volume, pan, pitch.
struct Paste {
    const int16_t* samples;
    int32_t count;
    int32_t position;
    int16_t channels;
    float volume;
    float pan;
};

std::vector<Paste> pastesOf(const clsTrack& layer, const clsSongStructure& song) {
    std::vector<Paste> out;
    for (const auto& note : layer.ExistingNotes())
        forEachGridPosition(*note, song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), [&](GridPosition at) {
            out.push_back({layer.SampleData().data(), layer.SampleCount(), song.GetAbsPos(at.bar, at.beat, at.tick),
                           layer.SampleChannels(), pasteVolumeFor(note->AppliedVolume()), note->AppliedPan()});
        });
    return out;
}

void pasteAll(const std::vector<Paste>& pastes, float sign) {
    for (const Paste& p : pastes)
        paste_buffer(p.samples, p.count, p.position, p.channels, sign * p.volume, p.pan, 1.0f);
}

void BM_LayerOutAndIn(benchmark::State& state) {
    Rhythm rhythm(1);
    clsTrack& layer = *rhythm.layers[0];
    for (auto _ : state) {
        layer.setIsAdded(false);
        layer.setIsAdded(true);
    }
    state.counters["pastes"] = double(2 * kNotesPerLayer * 80);
}
BENCHMARK(BM_LayerOutAndIn)->Unit(benchmark::kMicrosecond);

void BM_LayerOutAndIn_BarePastes(benchmark::State& state) {
    Rhythm rhythm(1);
    const std::vector<Paste> pastes = pastesOf(*rhythm.layers[0], rhythm.song);
    for (auto _ : state) {
        pasteAll(pastes, -1.0f);
        pasteAll(pastes, 1.0f);
    }
    state.counters["pastes"] = double(2 * pastes.size());
}
BENCHMARK(BM_LayerOutAndIn_BarePastes)->Unit(benchmark::kMicrosecond);

// Every layer out, the notes fitted, the loop reallocated, every layer in again.
void BM_Rebuild16Layers(benchmark::State& state) {
    Rhythm rhythm(kLayers);
    for (auto _ : state) {
        for (auto& layer : rhythm.layers) layer->setIsAdded(false);
        for (auto& layer : rhythm.layers) layer->VerifyNotes(4, 5, 4);
        rhythm.song.SetStructure(4, 5, 4, 80);
        for (auto& layer : rhythm.layers) layer->setIsAdded(true);
    }
    state.counters["pastes"] = double(2 * kLayers * kNotesPerLayer * 80);
}
BENCHMARK(BM_Rebuild16Layers)->Unit(benchmark::kMillisecond);

void BM_Rebuild16Layers_BarePastes(benchmark::State& state) {
    Rhythm rhythm(kLayers);
    std::vector<std::vector<Paste>> pastes;
    for (auto& layer : rhythm.layers) pastes.push_back(pastesOf(*layer, rhythm.song));
    const int32_t frames = rhythm.song.LoopLength();
    const int32_t beatFrames = clsSongStructure::BeatLengthFor(rhythm.song.Tempo());
    for (auto _ : state) {
        for (const auto& layer : pastes) pasteAll(layer, -1.0f);
        free_buffers();
        alloc_buffers(frames, beatFrames);
        for (const auto& layer : pastes) pasteAll(layer, 1.0f);
    }
    state.counters["pastes"] = double(2 * kLayers * kNotesPerLayer * 80);
}
BENCHMARK(BM_Rebuild16Layers_BarePastes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
