// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A Standard MIDI File reader written for the tests from the file format's definition,
// sharing nothing with the program's writer: header chunk, track chunks (chunks of other
// types skipped), variable-length delta times, running status, meta and system exclusive
// events. Throws std::runtime_error on anything malformed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabulon::testing {

struct MidiEvent {
    int64_t tick = 0;       // absolute
    uint8_t status = 0;     // 0xFF for meta events, 0xF0/0xF7 for system exclusive
    uint8_t metaType = 0;   // meta events only
    std::vector<uint8_t> data;  // data bytes (the meta or sysex payload without its length)

    int channel() const { return (status & 0x0F) + 1; }  // 1..16
    int kind() const { return status & 0xF0; }
    std::string text() const { return std::string(data.begin(), data.end()); }
};

struct MidiTrack {
    std::vector<MidiEvent> events;
};

struct MidiFile {
    int format = 0;
    int division = 0;
    std::vector<MidiTrack> tracks;
};

MidiFile readMidiFile(const std::vector<uint8_t>& bytes);

}  // namespace tabulon::testing
