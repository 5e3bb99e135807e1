// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopMidiMessages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tabulon {
namespace {

// Builds small MIDI files byte by byte and checks the events loopMidiMessages reads from them.
// chunk() frames a body with its four-character id and big-endian length, and file() puts a header
// before one MTrk chunk per track. The framing is thus always consistent, and a test spells out
// only the event bytes it is about.
std::vector<uint8_t> chunk(const char* id, std::vector<uint8_t> body) {
    std::vector<uint8_t> out(id, id + 4);
    const uint32_t n = uint32_t(body.size());
    for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(n >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> file(std::initializer_list<std::vector<uint8_t>> tracks) {
    // The track count fills only the low byte of its field, so this holds for at most 255 tracks.
    std::vector<uint8_t> out = chunk("MThd", {0, 1, 0, uint8_t(tracks.size()), 0x01, 0xE0});  // 480 a beat
    for (const auto& track : tracks) {
        const std::vector<uint8_t> c = chunk("MTrk", track);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// Two tracks merged in time order; meta events skipped; running status and a delta time of
// two bytes read; equal times keep track order.
TEST(LoopMidiMessages, TracksMergeInTimeWithBeats) {
    const auto smf = file({
        {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x83, 0x60, 0xFF, 0x2F, 0x00},
        {0x00, 0x99, 36, 100, 0x78, 36, 0, 0x81, 0x70, 0x99, 38, 90, 0x00, 0xFF, 0x2F, 0x00},
        {0x81, 0x70, 0xB0, 10, 64, 0x00, 0xFF, 0x2F, 0x00},
    });
    const std::vector<mixcore_midi_event> events = loopMidiMessages(smf);
    ASSERT_EQ(events.size(), 4u);
    // Deltas add up within a track: 0x78 is 120 ticks, 120 / 480 = 0.25; 0x81 0x70 is 1 * 128 +
    // 112 = 240 more, 360 / 480 = 0.75. The third track's own 240 gives 0.5, between them.
    const double beats[] = {0.0, 0.25, 0.5, 0.75};
    const uint8_t status[] = {0x99, 0x99, 0xB0, 0x99};
    const uint8_t key[] = {36, 36, 10, 38};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_DOUBLE_EQ(events[i].beat, beats[i]) << i;
        EXPECT_EQ(events[i].size, 3) << i;
        EXPECT_EQ(events[i].bytes[0], status[i]) << i;
        EXPECT_EQ(events[i].bytes[1], key[i]) << i;
    }
}

TEST(LoopMidiMessages, RefusesWhatIsNotAMidiFile) {
    EXPECT_THROW(loopMidiMessages({'R', 'I', 'F', 'F', 0, 0, 0, 6}), std::runtime_error);
    // The chunk length matches its three bytes, so it is the note-on lacking its velocity that
    // must be refused.
    auto cut = file({{0x00, 0x99, 36}});
    EXPECT_THROW(loopMidiMessages(cut), std::runtime_error);
}

}  // namespace
}  // namespace tabulon
