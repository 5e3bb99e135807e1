// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared pieces of the model tests: synthetic WAV images, fakes of what the window gives
// the model, snapshots of the engine's master loop and temporary files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MessagePrompt.h"
#include "NoteGrid.h"
#include "ProgressIndicator.h"
#include "WaveResourceProvider.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon::test {

// A canonical 44-byte-header WAV image around raw data bytes.
std::vector<uint8_t> wavImage(const std::vector<uint8_t>& data, int channels, int rate, int bits);
// A 16-bit 44100 Hz image of the given values (interleaved when stereo).
std::vector<uint8_t> wavImage16(const std::vector<int16_t>& values, int channels);
// count pseudo-random 16-bit values from a fixed seed, loud enough that every paste shows.
std::vector<int16_t> noiseValues(int count, uint32_t seed);

class FakeResources : public WaveResourceProvider {
public:
    std::map<std::string, std::vector<uint8_t>, std::less<>> images;
    std::span<const uint8_t> FindWave(std::string_view name) const override;
};

class RecordingProgress : public ProgressIndicator {
public:
    std::vector<std::string> calls;  // "Max_Let 3 Mixing...", "Advance"
    int16_t max = 0;
    int16_t done = 0;
    bool active = false;
    void Max_Let(int16_t count, const std::string& caption) override;
    void Advance() override;
    bool Active() const override { return active; }
};

class RecordingMessages : public MessagePrompt {
public:
    struct Shown {
        std::string text, title;
        MessageButtons buttons;
    };
    std::vector<Shown> shown;
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, const std::string& title) override;
};

class RecordingGrid : public NoteGrid {
public:
    struct Call {
        const clsNoteInfo* note;
        int16_t bars, beats, ticks;
        bool refresh, remove;
    };
    std::vector<Call> calls;
    void AddNote(const clsNoteInfo& note, int16_t bars, int16_t beats, int16_t ticks, bool refresh,
                 bool remove) override;
};

// The engine's master loop, entry by entry.
std::vector<int32_t> masterLoop();
// Number of non-zero entries of the master loop.
int nonZeroEntries(const std::vector<int32_t>& loop);

// A file path in the temporary folder, removed again when the object goes.
class TempPath {
public:
    explicit TempPath(const std::string& name);
    ~TempPath();
    const std::string& str() const { return path_; }

private:
    std::string path_;
};

// A layer on a 2-bar, 4-beat, 4-tick rhythm at tempo 120, loaded with the built-in
// instrument "KICK3" (mono noise) from fake resources that also hold "SNARE1" (stereo).
class LayerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    FakeResources resources;
    RecordingMessages messages;
    clsSongStructure song;
    clsTrack track;
};

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::string& path);

}  // namespace tabulon::test
