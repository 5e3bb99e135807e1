// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SampleDocuments.h"

#include <filesystem>

#include "DocumentReader.h"
#include "TestDoubles.h"
#include "WaveImages.h"
#include "mixcore.h"

namespace tabulon::testing {

namespace {

// Builds rhythms from the model's classes and saves them as documents. attach connects a track to
// the song, progress indicator and wave resources, then appends the track and its strip together,
// which keeps Tracks and Strips matched by index. addBuiltin, addImported and adopt go through it;
// open clears both lists and refills them, and save pairs them again for SaveLoop.
class QuietProgress : public ProgressIndicator {
public:
    void Max_Let(int16_t, const std::string&) override {}
    void Advance() override {}
    bool Active() const override { return false; }
};

QuietProgress quietProgress;

}  // namespace

// The provider is kept as a bare pointer, so it must outlive the rhythm.
TestRhythm::TestRhythm(int16_t bars, int16_t beats, int16_t ticks, int16_t tempo,
                       const WaveResourceProvider* resources)
    : resources_(resources) {
    Song.SetStructure(bars, beats, ticks, tempo);
}

// The track gets the address of this rhythm's Song, so the rhythm must not move while its tracks
// are in use. The returned reference survives later additions, because Tracks owns the tracks
// through pointers, but not a call to open.
clsTrack& TestRhythm::attach(std::unique_ptr<clsTrack> track, StripSettings strip) {
    track->setSongStructure(&Song);
    track->setStatusBar(&quietProgress);
    track->setWaveResources(resources_);
    Tracks.push_back(std::move(track));
    Strips.push_back(std::move(strip));
    return *Tracks.back();
}

clsTrack& TestRhythm::addBuiltin(const std::string& key, StripSettings strip) {
    if (strip.TrackName.empty()) strip.TrackName = key;
    clsTrack& track = attach(std::make_unique<clsTrack>(), std::move(strip));
    // Loaded only after attach, when the track already has its song, progress indicator and
    // resources.
    track.LoadTrackWave(key, true);
    return track;
}

clsTrack& TestRhythm::addImported(const std::string& wavPath, StripSettings strip) {
    if (strip.TrackName.empty()) strip.TrackName = std::filesystem::path(wavPath).filename().string();
    clsTrack& track = attach(std::make_unique<clsTrack>(), std::move(strip));
    track.LoadTrackWave(wavPath, false);
    return track;
}

clsTrack& TestRhythm::adopt(OpenedLayer layer) { return attach(std::move(layer.Track), std::move(layer.Strip)); }

void TestRhythm::open(const std::string& path, MessagePrompt* messages) {
    // The old layers go before the document is read, so a throw from OpenDocument leaves the
    // rhythm without layers but with its former Info and Options.
    Tracks.clear();
    Strips.clear();
    OpenedDocument opened = OpenDocument(path, OpenContext{Song, quietProgress, messages, resources_});
    Info = opened.Info;
    Options = opened.Options;
    for (OpenedLayer& layer : opened.Layers) adopt(std::move(layer));
}

std::vector<LayerToSave> TestRhythm::layersToSave() {
    std::vector<LayerToSave> layers;
    for (size_t i = 0; i < Tracks.size(); ++i) layers.push_back({Tracks[i].get(), Strips[i]});
    return layers;
}

SaveContent TestRhythm::content(std::vector<LayerToSave>& layers) const {
    return SaveContent{Info, Options, Song, layers};
}

void TestRhythm::save(const std::string& path) {
    // A named list, since content takes a non-const reference and cannot bind to a temporary.
    std::vector<LayerToSave> layers = layersToSave();
    SaveLoop(path, content(layers), quietProgress);
}

void setUpEngineAsAtStartUp() {
    set_volume_multiple(100.0f);
    set_maxbufferbytes(500000);
}

std::vector<std::string> writeSampleDocuments(const std::string& folder) {
    setUpEngineAsAtStartUp();
    static const TestWaveResources resources;
    std::vector<std::string> paths;
    const std::string kick = folder + "/kick.wav";
    const std::string shaker = folder + "/shaker.wav";
    // The WAV files must exist before addImported loads them; they stay in folder but are not
    // among the returned paths.
    writeBytes(kick, makeWave(2000, 3));
    writeBytes(shaker, makeWave(700, 4, 2, 22050, 8));

    {
        TestRhythm empty(1, 4, 4, 120, &resources);
        paths.push_back(folder + "/empty.tbn");
        empty.save(paths.back());
    }
    {
        TestRhythm rhythm(2, 3, 4, 110, &resources);
        rhythm.Info.setTitle("Two layers");
        rhythm.Options = {true, false, true, true, 1};
        clsTrack& snare = rhythm.addBuiltin("SNARE1", {70, -20, false, "Snare"});
        snare.AddNoteByPos(1, 2, 3, 0.8f, -0.5f, 1.0f, true, false, false, false, 0);
        clsTrack& imported = rhythm.addImported(kick, {40, 30, true, "kick.wav"});
        imported.AddNoteByPos(2, 1, 1, 0.6f, 0.25f, 1.0f, false, false, true, true, 0);
        paths.push_back(folder + "/layers.tbn");
        rhythm.save(paths.back());
    }
    {
        TestRhythm rhythm(1, 5, 3, 160, &resources);
        rhythm.Options = {false, true, false, true, 2};
        // The kick comes twice, so two layers share one sound file. Without a strip name each
        // layer is called after its file: kick.wav, shaker.wav, kick.wav.
        for (const std::string& wav : {kick, shaker, kick}) {
            clsTrack& track = rhythm.addImported(wav);
            track.AddNoteByPos(1, 3, 2, 0.5f, 0.0f, 1.0f, false, false, true, false, 0);
        }
        paths.push_back(folder + "/bank.tbn");
        rhythm.save(paths.back());
    }
    return paths;
}

}  // namespace tabulon::testing
