// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening and rendering the largest document the program can make (4 bars of 5 beats of 4
// ticks at tempo 80, 16 imported layers of 500000-byte samples, each note on every tick),
// against copying the same document with cp and against writing the rendered WAV alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "DocumentReader.h"
#include "DocumentRenderer.h"
#include "DocumentWriter.h"
#include "FileReplacement.h"
#include "MidiExport.h"
#include "ProgressIndicator.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace {

namespace fs = std::filesystem;
using namespace tabulon;

class NoProgress : public ProgressIndicator {
public:
    void Max_Let(int16_t, const std::string&) override {}
    void Advance() override {}
    bool Active() const override { return false; }
};

// A mono 16-bit 44100 Hz WAV image of dataBytes bytes of a decaying tone.
std::vector<uint8_t> wave(int32_t dataBytes, int seed) {
    std::vector<uint8_t> out(44 + size_t(dataBytes), 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    std::copy_n("RIFF", 4, out.begin());
    put(4, uint32_t(dataBytes + 36), 4);
    std::copy_n("WAVEfmt ", 8, out.begin() + 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 1, 2);
    put(24, 44100, 4);
    put(28, 88200, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    std::copy_n("data", 4, out.begin() + 36);
    put(40, uint32_t(dataBytes), 4);
    for (int32_t i = 0; i < dataBytes / 2; ++i) {
        double v = std::sin(i * (0.01 + 0.003 * seed)) * std::exp(-i / 60000.0) * 20000.0;
        put(44 + size_t(i) * 2, uint16_t(int16_t(std::lround(v))), 2);
    }
    return out;
}

struct LargestDocument {
    LargestDocument() {
        folder = fs::temp_directory_path() / ("tabulon-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        set_volume_multiple(100.0f);
        set_maxbufferbytes(500000);
        clsSongStructure song;
        song.SetStructure(4, 5, 4, 80);
        NoProgress progress;
        std::vector<std::unique_ptr<clsTrack>> tracks;
        std::vector<LayerToSave> layers;
        for (int i = 0; i < 16; ++i) {
            const std::string path = (folder / ("layer" + std::to_string(i) + ".wav")).string();
            std::vector<uint8_t> image = wave(500000, i);
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                          std::streamsize(image.size()));
            auto track = std::make_unique<clsTrack>();
            track->setSongStructure(&song);
            track->setStatusBar(&progress);
            track->setIsAdded(false);  // only the document is needed here, not the mix
            track->LoadTrackWave(path, false);
            track->AddNoteByPos(1, 1, int16_t(1 + i % 4), 0.5f, (i % 5 - 2) * 0.4f, 1.0f, true, false, true, true, 0);
            layers.push_back({track.get(), {50, 0, false, "layer"}});
            tracks.push_back(std::move(track));
        }
        LoopInfo info;
        DocumentOptions options{false, false, false, true, 2};
        SaveLoop(document(), SaveContent{info, options, song, layers}, progress);
        renderDocumentToWav(document(), output(), ExportQuality::CD, LoopTails::Cut);
        std::ifstream in(output(), std::ios::binary);
        rendered.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~LargestDocument() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string document() const { return (folder / "largest.tbn").string(); }
    std::string output() const { return (folder / "largest.wav").string(); }

    fs::path folder;
    std::vector<uint8_t> rendered;
};

LargestDocument& largest() {
    static LargestDocument instance;
    return instance;
}

void OpenAndRenderCD(benchmark::State& state) {
    LargestDocument& doc = largest();
    for (auto _ : state) renderDocumentToWav(doc.document(), doc.output(), ExportQuality::CD, LoopTails::Cut);
    state.counters["document_bytes"] = double(fs::file_size(doc.document()));
    state.counters["wav_bytes"] = double(doc.rendered.size());
}

// The open alone (samples loaded, every layer mixed in), for the share of the render.
void OpenOnly(benchmark::State& state) {
    LargestDocument& doc = largest();
    NoProgress progress;
    for (auto _ : state) {
        clsSongStructure song;
        OpenedDocument opened = OpenDocument(doc.document(), OpenContext{song, progress});
        benchmark::DoNotOptimize(opened.Layers.data());
    }
}

void CopyDocumentWithCp(benchmark::State& state) {
    LargestDocument& doc = largest();
    const std::string command = "cp '" + doc.document() + "' '" + (doc.folder / "copy.tbn").string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
}

void WriteOutputAlone(benchmark::State& state) {
    LargestDocument& doc = largest();
    for (auto _ : state) writeFileReplacing(doc.output(), doc.rendered.data(), int64_t(doc.rendered.size()));
}

// The MIDI export of one layer whose notes all sound at once, for two counts of notes: the
// time should grow with the count, not with its square.
void MidiOfOverlappingNotes(benchmark::State& state) {
    clsSongStructure song;
    song.SetStructure(1, 4, 4, 120);
    clsTrack track;
    track.setSongStructure(&song);
    track.LoadTrackWave("KICK1", true);
    track.setIsAdded(false);  // the export reads the notes; nothing needs mixing
    for (int64_t i = 0; i < state.range(0); ++i)
        track.AddNoteByPos(1, 1, 1, 0.8f, 0.0f, 1.0f, false, false, false, false, 0);
    LoopInfo info;
    std::vector<LayerToSave> layers{{&track, StripSettings{}}};
    for (auto _ : state) benchmark::DoNotOptimize(buildMidiFile(song, info, layers));
}

BENCHMARK(MidiOfOverlappingNotes)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndRenderCD)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CopyDocumentWithCp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(WriteOutputAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
