// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the documents that CI renders in every build (compiler, optimisation level) and
// compares byte for byte: the test suite's sample documents, and rhythms of built-in sounds
// whose notes cover full and fractional volumes, hard and partial pans, pitch ratios on and
// off the binary grid, every reverb preset, notes played early and late, and layers whose
// sounds are shaped.
// Usage: render_corpus_writer FOLDER (prints the path of each document written)
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "SampleDocuments.h"
#include "clsTrack.h"

namespace {

using tabulon::clsTrack;
using tabulon::testing::TestRhythm;

struct NoteSpec {
    int16_t bar, beat, tick;
    float volume, pan, pitch;
    bool allBars, allBeats, allTicks;
};

struct LayerSpec {
    const char* key;
    float volume, pan;
    std::vector<NoteSpec> notes;
    tabulon::SoundShape shape{};
};

std::string write(const std::string& path, TestRhythm& rhythm, const std::vector<LayerSpec>& layers) {
    for (const LayerSpec& layer : layers) {
        clsTrack& track = rhythm.addBuiltin(layer.key);
        track.setVolume(layer.volume);
        track.setPan(layer.pan);
        track.setShape(layer.shape);
        for (const NoteSpec& n : layer.notes)
            track.AddNoteByPos(n.bar, n.beat, n.tick, n.volume, n.pan, n.pitch, n.allBars, false, n.allBeats,
                               n.allTicks, 0);
    }
    rhythm.save(path);
    return path;
}

std::vector<std::string> writeBuiltinDocuments(const std::string& folder) {
    std::vector<std::string> paths;
    {
        // Full volume and hard pans: the gains that round to whole numbers.
        TestRhythm rhythm(1, 4, 4, 120);
        rhythm.Info.setTitle("Full and hard");
        rhythm.Options.ReverbOn = false;
        paths.push_back(write(folder + "/full.tbn", rhythm,
                              {{"KICK1", 1.0f, 0.0f, {{1, 1, 1, 1.0f, -1.0f, 1.0f, true, false, false},
                                                      {1, 3, 1, 1.0f, 1.0f, 1.0f, true, false, false}}},
                               {"SNARE1", 1.0f, -1.0f, {{1, 2, 1, 1.0f, 0.0f, 1.0f, true, true, false}}},
                               {"CHHAT1", 0.5f, 1.0f, {{1, 1, 3, 0.7f, -1.0f, 1.0f, true, true, false}}}}));
    }
    {
        // Fractional volumes, partial pans and pitch ratios, with the one-tick delay.
        TestRhythm rhythm(2, 3, 3, 97);
        rhythm.Info.setTitle("Pitched");
        rhythm.Options.ReverbOn = true;
        rhythm.Options.ReverbTypeIndex = 0;
        paths.push_back(write(folder + "/pitched.tbn", rhythm,
                              {{"CLAP2", 0.83f, 0.3f, {{1, 1, 2, 0.61f, -0.37f, 0.5f, true, false, false},
                                                       {2, 3, 3, 0.99f, 0.9f, 1.3f, false, false, false}}},
                               {"WOODBLOK", 0.47f, -0.62f, {{1, 2, 1, 0.35f, 0.11f, 0.75f, true, true, false},
                                                            {1, 1, 1, 0.77f, -1.0f, 2.0f, false, false, false}}},
                               {"SHAKER", 0.29f, 0.0f, {{1, 1, 1, 0.53f, 0.5f, 1.17f, true, true, true}}}}));
    }
    {
        // Dense layers, the three-tick and the multiple delay.
        for (int16_t preset : {1, 2}) {
            TestRhythm rhythm(4, 5, 4, 143);
            rhythm.Info.setTitle("Dense");
            rhythm.Options.ReverbOn = true;
            rhythm.Options.ReverbTypeIndex = preset;
            paths.push_back(write(folder + "/dense" + std::to_string(preset) + ".tbn", rhythm,
                                  {{"KICK3", 0.9f, 0.05f, {{1, 1, 1, 0.88f, 0.0f, 1.0f, true, true, false},
                                                           {3, 2, 3, 0.41f, -0.2f, 0.9f, false, false, false}}},
                                   {"SNARE2", 0.66f, 0.4f, {{1, 2, 1, 0.72f, -0.8f, 1.0f, true, false, false},
                                                            {2, 4, 2, 0.24f, 0.64f, 1.6f, true, false, false}}},
                                   {"OHHAT1", 0.38f, -0.55f, {{1, 1, 3, 0.46f, 0.33f, 1.0f, true, true, false}}},
                                   {"CHHAT2", 0.57f, 0.71f, {{1, 1, 1, 0.31f, -0.45f, 1.05f, true, true, true}}}}));
        }
    }
    {
        // Every effect of the sound design, alone and together.
        TestRhythm rhythm(2, 4, 4, 112);
        rhythm.Info.setTitle("Shaped");
        rhythm.Options.ReverbOn = true;
        rhythm.Options.ReverbTypeIndex = 1;
        paths.push_back(write(folder + "/shaped.tbn", rhythm,
                              {{"OHHAT2", 0.7f, 0.2f, {{1, 1, 3, 0.8f, 0.1f, 1.0f, true, true, false}}, {35, 0, 0, 0}},
                               {"SNARE5", 0.8f, -0.1f, {{1, 2, 1, 0.9f, -0.3f, 1.0f, true, true, false}}, {100, 70, 0, 0}},
                               {"CONGHI2", 0.6f, -0.5f, {{2, 3, 2, 0.7f, 0.4f, 0.85f, false, false, false}}, {100, 0, 80, 0}},
                               {"KICK4", 0.9f, 0.0f, {{1, 1, 1, 1.0f, 0.0f, 1.0f, true, false, false}}, {100, 0, 0, 65}},
                               {"TAMBOURI", 0.5f, 0.6f, {{1, 4, 2, 0.6f, -0.6f, 1.1f, true, false, true}}, {60, 25, 40, 30}}}));
    }
    {
        // Notes played early and late: a swung hihat, a laid-back snare, and a kick half a
        // tick early on the loop's first tick, which wraps round the loop's end.
        TestRhythm rhythm(2, 4, 4, 131);
        rhythm.Info.setTitle("Feel");
        rhythm.Options.ReverbOn = true;
        rhythm.Options.ReverbTypeIndex = 1;
        clsTrack& hihat = rhythm.addBuiltin("CHHAT1");
        hihat.setVolume(0.6f);
        for (int16_t tick = 1; tick <= 4; ++tick)
            hihat.AddNoteByPos(1, 1, tick, 0.5f, 0.2f, 1.0f, true, false, true, false, 0, tick % 2 == 0 ? 0.33f : 0.0f);
        clsTrack& snare = rhythm.addBuiltin("SNARE1");
        snare.AddNoteByPos(1, 2, 1, 0.8f, -0.1f, 1.0f, true, false, false, false, 0, 0.17f);
        snare.AddNoteByPos(2, 4, 3, 0.45f, 0.3f, 1.1f, false, false, false, false, 0, -0.29f);
        clsTrack& kick = rhythm.addBuiltin("KICK1");
        kick.AddNoteByPos(1, 1, 1, 0.9f, 0.0f, 1.0f, true, false, false, false, 0, -0.5f);
        kick.AddNoteByPos(2, 3, 2, 0.7f, 0.0f, 1.0f, false, false, false, false, 0, 0.5f);
        rhythm.save(folder + "/feel.tbn");
        paths.push_back(folder + "/feel.tbn");
    }
    return paths;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_corpus_writer FOLDER\n");
        return 1;
    }
    try {
        std::vector<std::string> paths = tabulon::testing::writeSampleDocuments(argv[1]);
        for (const std::string& path : writeBuiltinDocuments(argv[1])) paths.push_back(path);
        for (const std::string& path : paths) std::printf("%s\n", path.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_corpus_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
