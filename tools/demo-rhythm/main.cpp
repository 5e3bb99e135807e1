// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tabulon-demo: writes a small rhythm document grown from the built-in instruments, for the
// README's screenshots and for trying the program out. Usage: tabulon-demo [--sparse] OUT.tbn
// --sparse writes instead a bare two-bar pattern of a short rim shot at 120 beats per minute,
// without reverb, whose onsets stand apart (.ci/jack times them).
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DocumentWriter.h"
#include "LoopInfo.h"
#include "ProgressIndicator.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "SinglePrecision.h"
#include "mixcore.h"

namespace {

class QuietProgress : public tabulon::ProgressIndicator {
public:
    void Max_Let(int16_t, const std::string&) override {}
    void Advance() override {}
    bool Active() const override { return false; }
};

// One note: bar, beat, tick, volume, pan, repeated in every bar / on every beat / every tick.
struct Note {
    int16_t bar, beat, tick;
    float volume, pan;
    bool allBars, allBeats, allTicks;
};

struct Layer {
    const char* key;
    int32_t volume, balance;
    std::vector<Note> notes;
};

}  // namespace

int main(int argc, char** argv) {
    const bool sparse = argc == 3 && std::string(argv[1]) == "--sparse";
    if (argc != 2 && !sparse) {
        std::fprintf(stderr, "Usage: tabulon-demo [--sparse] OUT.tbn\n");
        return 1;
    }
    const char* output = argv[argc - 1];
    try {
        set_volume_multiple(100.0f);
        set_maxbufferbytes(500000);
        QuietProgress progress;
        tabulon::clsSongStructure song;
        song.SetStructure(2, 4, 4, sparse ? 120 : 104);
        tabulon::LoopInfo info;
        info.setTitle("Market Day");
        info.setAuthor("Tabulon");
        info.setCopyright("2026");
        info.setDescription("A two-bar groove grown note by note from the built-in instruments.");
        tabulon::DocumentOptions options;
        options.ReverbOn = !sparse;
        options.ReverbTypeIndex = 0;

        const std::vector<Layer> sparseLayers = {
            {"RIM1", 100, 0, {{1, 1, 1, 1.0f, 0.0f, false, false, false}, {1, 2, 3, 0.9f, 0.0f, false, false, false},
                              {1, 3, 2, 0.9f, 0.0f, false, false, false}, {1, 4, 2, 0.9f, 0.0f, false, false, false},
                              {2, 1, 1, 1.0f, 0.0f, false, false, false}, {2, 1, 4, 0.9f, 0.0f, false, false, false},
                              {2, 2, 3, 0.9f, 0.0f, false, false, false}, {2, 3, 4, 0.9f, 0.0f, false, false, false},
                              {2, 4, 2, 0.9f, 0.0f, false, false, false}}},
        };
        const std::vector<Layer> demoLayers = {
            {"KICK3", 80, 0, {{1, 1, 1, 0.9f, 0.0f, true, false, false}, {1, 3, 3, 0.6f, 0.0f, true, false, false},
                              {2, 4, 2, 0.5f, 0.0f, false, false, false}}},
            {"SNARE2", 60, -10, {{1, 2, 1, 0.8f, 0.0f, true, false, false}, {1, 4, 1, 0.8f, 0.0f, true, false, false},
                                 {2, 4, 4, 0.4f, 0.2f, false, false, false}}},
            {"CHHAT2", 45, 30, {{1, 1, 3, 0.5f, 0.3f, true, true, false}, {1, 2, 4, 0.3f, 0.3f, true, false, false}}},
            {"CONGHI1", 55, -40, {{1, 2, 3, 0.6f, -0.4f, true, false, false}, {2, 3, 2, 0.5f, -0.4f, false, false, false},
                                  {1, 4, 3, 0.55f, -0.3f, true, false, false}}},
            {"CONGLOW1", 55, 40, {{1, 3, 1, 0.6f, 0.4f, true, false, false}, {2, 1, 4, 0.5f, 0.4f, false, false, false}}},
            {"SHAKER", 35, 60, {{1, 1, 1, 0.35f, 0.5f, true, true, true}}},
            {"COWBELL", 40, -20, {{2, 1, 1, 0.5f, -0.2f, false, false, false}, {2, 2, 3, 0.4f, -0.2f, false, false, false}}},
        };
        const std::vector<Layer>& layers = sparse ? sparseLayers : demoLayers;
        std::vector<std::unique_ptr<tabulon::clsTrack>> tracks;
        std::vector<tabulon::LayerToSave> toSave;
        for (const Layer& layer : layers) {
            auto track = std::make_unique<tabulon::clsTrack>();
            track->setSongStructure(&song);
            track->setStatusBar(&progress);
            if (!track->LoadTrackWave(layer.key, true)) throw std::runtime_error(std::string("no sound ") + layer.key);
            // The layer record holds what the strip's sliders show, as the window's sliders
            // set it: the slider's value over its largest value.
            track->setVolume(mixcore::to_single(double(layer.volume) / 100.0));
            track->setPan(mixcore::to_single(double(layer.balance) / 100.0));
            for (const Note& n : layer.notes)
                track->AddNoteByPos(n.bar, n.beat, n.tick, n.volume, n.pan, 1.0f, n.allBars, false, n.allBeats,
                                    n.allTicks, 0);
            toSave.push_back({track.get(), {layer.volume, layer.balance, false, layer.key}});
            tracks.push_back(std::move(track));
        }
        tabulon::SaveLoop(output, tabulon::SaveContent{info, options, song, toSave}, progress);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabulon-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
