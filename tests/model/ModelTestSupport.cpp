// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModelTestSupport.h"

#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "mixcore.h"

namespace tabulon::test {

namespace {

// Shifting puts the low byte first whatever the host's byte order, as WAV needs: 16 goes out as 10
// 00 00 00 in hex.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Takes exactly four characters and looks for no terminator, so a shorter tag must be padded, as
// "fmt " is.
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> wavImage(const std::vector<uint8_t>& data, int channels, int rate, int bits) {
    std::vector<uint8_t> out;
    const int align = channels * bits / 8;
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and length: 4 bytes of "WAVE", 24 of the format chunk
    // and 8 of the data chunk's header make 36. For 6000 data bytes the field holds 6036.
    put32(out, uint32_t(36 + data.size()));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, uint16_t(channels));
    put32(out, uint32_t(rate));
    // Bytes per second: 16-bit stereo has an align of 2 * 16 / 8 = 4, so 44100 Hz gives 176400.
    put32(out, uint32_t(rate * align));
    put16(out, uint16_t(align));
    put16(out, uint16_t(bits));
    putTag(out, "data");
    put32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> wavImage16(const std::vector<int16_t>& values, int channels) {
    std::vector<uint8_t> data;
    for (int16_t v : values) put16(data, uint16_t(v));
    return wavImage(data, channels, 44100, 16);
}

// The generator is seeded afresh on each call, so the same count and seed repeat the same values
// within a build.
std::vector<int16_t> noiseValues(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(-30000, 30000);
    std::vector<int16_t> values(static_cast<size_t>(count));
    for (auto& v : values) v = int16_t(dist(rng));
    return values;
}

// The span points into the vector held in images, so that entry must stay unchanged while the span
// is in use. An unknown name gives an empty span.
std::span<const uint8_t> FakeResources::FindWave(std::string_view name) const {
    auto it = images.find(name);
    if (it == images.end()) return {};
    return it->second;
}

// A count below 1 ends the progress and leaves max and done as they were; otherwise counting
// starts again from zero.
void RecordingProgress::Max_Let(int16_t count, const std::string& caption) {
    calls.push_back("Max_Let " + std::to_string(count) + " " + caption);
    if (count < 1) {
        active = false;
        return;
    }
    max = count;
    done = 0;
    active = true;
}

void RecordingProgress::Advance() {
    calls.push_back("Advance");
    // After a Max_Let of 3, the third call makes Active() false.
    if (++done >= max) active = false;
}

MessageAnswer RecordingMessages::ShowMessage(const std::string& text, MessageButtons buttons,
                                             const std::string& title) {
    shown.push_back({text, title, buttons});
    return MessageAnswer::OK;
}

// Keeps the note's address, not a copy, so a recorded call's note may be read only while that note
// lives.
void RecordingGrid::AddNote(const clsNoteInfo& note, int16_t bars, int16_t beats, int16_t ticks, bool refresh,
                            bool remove) {
    calls.push_back({&note, bars, beats, ticks, refresh, remove});
}

std::vector<int32_t> masterLoop() {
    // The call without a buffer only asks for the size; the second one fills the vector.
    int32_t entries = copy_master_buffer(nullptr, 0);
    std::vector<int32_t> loop(static_cast<size_t>(entries));
    copy_master_buffer(loop.data(), entries);
    return loop;
}

int nonZeroEntries(const std::vector<int32_t>& loop) {
    int n = 0;
    for (int32_t v : loop) n += v != 0;
    return n;
}

void LayerFixture::SetUp() {
    set_volume_multiple(100.0f);
    song.SetStructure(2, 4, 4, 120);
    resources.images["KICK3"] = wavImage16(noiseValues(3000, 11), 1);
    resources.images["SNARE1"] = wavImage16(noiseValues(2400, 12), 2);
    track.setSongStructure(&song);
    track.setWaveResources(&resources);
    track.setMessagePrompt(&messages);
    // Comes last because the load needs the providers set above. A failure here is fatal, so gtest
    // skips the test's body.
    ASSERT_TRUE(track.LoadTrackWave("KICK3", true));
}

// The process id keeps test programs running side by side apart; within one process, equal names
// share a path. No file is created here.
TempPath::TempPath(const std::string& name)
    : path_((std::filesystem::temp_directory_path() /
             ("tabulon-model-" + std::to_string(::getpid()) + "-" + name)).string()) {}

TempPath::~TempPath() {
    std::error_code ec;
    // The error_code overload reports a failure without throwing, which a destructor must not do;
    // a file never written is no error.
    std::filesystem::remove(path_, ec);
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as an empty vector.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tabulon::test
