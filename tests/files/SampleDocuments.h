// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Rhythms built through the model for tests, benchmarks and the fuzzer's seed corpus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DocumentContent.h"
#include "DocumentWriter.h"
#include "clsSongStructure.h"

namespace tabulon::testing {

class TestRhythm {
public:
    // A silent loop of the given shape; resources null: the program's own sounds.
    TestRhythm(int16_t bars, int16_t beats, int16_t ticks, int16_t tempo,
               const WaveResourceProvider* resources = nullptr);

    // A layer with an instrument from the resources, or a WAV file from disk.
    clsTrack& addBuiltin(const std::string& key, StripSettings strip = {});
    clsTrack& addImported(const std::string& wavPath, StripSettings strip = {});
    // A layer read from a document, taken over as the window takes it over.
    clsTrack& adopt(OpenedLayer layer);

    // Opens a document into this rhythm as the window does: texts, options, structure and
    // layers replaced. Messages of the layers go to messages when given.
    void open(const std::string& path, MessagePrompt* messages = nullptr);

    std::vector<LayerToSave> layersToSave();
    SaveContent content(std::vector<LayerToSave>& layers) const;
    // SaveLoop straight to path.
    void save(const std::string& path);

    clsSongStructure Song;
    LoopInfo Info;
    DocumentOptions Options;
    std::vector<std::unique_ptr<clsTrack>> Tracks;
    std::vector<StripSettings> Strips;

private:
    clsTrack& attach(std::unique_ptr<clsTrack> track, StripSettings strip);
    const WaveResourceProvider* resources_;
};

// Sets the engine up as the program's start-up does.
void setUpEngineAsAtStartUp();

// Writes a handful of varied documents (and the WAV files they import) into folder and
// returns the document paths.
std::vector<std::string> writeSampleDocuments(const std::string& folder);

}  // namespace tabulon::testing
