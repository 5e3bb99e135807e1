// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The bytes of Standard MIDI Files: one track chunk built event by event, and the whole
// file (header chunk and track chunks). Every event carries its full status byte, so no
// reader has to follow running status.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tabulon {

class MidiTrackWriter {
public:
    // Events are added in time order; times are absolute ticks from the loop start.
    // A time before the previous event's throws std::logic_error.
    void meta(int32_t tick, uint8_t type, std::string_view data);
    // A channel message (status already holds its channel) with two data bytes.
    void channel(int32_t tick, uint8_t status, uint8_t data1, uint8_t data2);
    // The end-of-track event; nothing may follow it.
    void end(int32_t tick);

    // The track chunk: "MTrk", its length and its events.
    std::vector<uint8_t> chunk() const;

private:
    void delta(int32_t tick);

    std::vector<uint8_t> events_;
    int32_t last_ = 0;
    bool ended_ = false;
};

// A format 1 file: header chunk with the track count and ticksPerQuarter, then the tracks.
std::vector<uint8_t> standardMidiFile(uint16_t ticksPerQuarter, const std::vector<MidiTrackWriter>& tracks);

// n as a variable-length quantity: seven bits a byte, most significant first, the high
// bit set on every byte but the last. n runs from 0 to 0x0FFFFFFF.
void appendVariableLength(std::vector<uint8_t>& out, uint32_t n);

}  // namespace tabulon
