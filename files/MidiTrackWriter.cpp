// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MidiTrackWriter.h"

#include <stdexcept>

namespace tabulon {

namespace {

// Writes the highest byte first, as chunk lengths are stored; each cast keeps the low eight bits
// of the shifted value.
void appendBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

}  // namespace

// Splits n into seven-bit groups, lowest first, then writes them in reverse. For 480 the groups
// are 0x60 and 3, so the bytes are 0x83 0x60.
void appendVariableLength(std::vector<uint8_t>& out, uint32_t n) {
    // The limit is 28 bits, exactly what the four groups can hold.
    if (n > 0x0FFFFFFFu) throw std::logic_error("a MIDI time or length above 0x0FFFFFFF");
    uint8_t groups[4];
    int count = 0;
    // Testing after the first pass gives 0 its one byte.
    do {
        groups[count++] = uint8_t(n & 0x7F);
        n >>= 7;
    } while (n != 0);
    while (count > 1) out.push_back(uint8_t(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

// Writes the gap since the previous event, so it must run before the event's own bytes. Events at
// ticks 480 and 720 store 480 and 240; since last_ starts at 0, a negative first tick is refused
// too.
void MidiTrackWriter::delta(int32_t tick) {
    if (ended_) throw std::logic_error("a MIDI event after the end of its track");
    if (tick < last_) throw std::logic_error("MIDI events out of time order");
    appendVariableLength(events_, uint32_t(tick - last_));
    last_ = tick;
}

void MidiTrackWriter::meta(int32_t tick, uint8_t type, std::string_view data) {
    delta(tick);
    events_.push_back(0xFF);
    events_.push_back(type);
    appendVariableLength(events_, uint32_t(data.size()));
    events_.insert(events_.end(), data.begin(), data.end());
}

void MidiTrackWriter::channel(int32_t tick, uint8_t status, uint8_t data1, uint8_t data2) {
    delta(tick);
    events_.push_back(status);
    // A data byte must have its high bit clear, as a set one marks a status byte.
    events_.push_back(uint8_t(data1 & 0x7F));
    events_.push_back(uint8_t(data2 & 0x7F));
}

void MidiTrackWriter::end(int32_t tick) {
    meta(tick, 0x2F, {});
    // Set only after meta, because delta refuses events once it is true.
    ended_ = true;
}

std::vector<uint8_t> MidiTrackWriter::chunk() const {
    if (!ended_) throw std::logic_error("a MIDI track without its end");
    std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
    appendBigEndian32(out, uint32_t(events_.size()));
    out.insert(out.end(), events_.begin(), events_.end());
    return out;
}

std::vector<uint8_t> standardMidiFile(uint16_t ticksPerQuarter, const std::vector<MidiTrackWriter>& tracks) {
    if (tracks.size() > 0xFFFF) throw std::logic_error("more MIDI tracks than a file can count");
    // The header's fixed bytes: its id, a length of 6 and format 1.
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    out.push_back(uint8_t(tracks.size() >> 8));
    out.push_back(uint8_t(tracks.size()));
    out.push_back(uint8_t(ticksPerQuarter >> 8));
    out.push_back(uint8_t(ticksPerQuarter));
    for (const MidiTrackWriter& track : tracks) {
        std::vector<uint8_t> chunk = track.chunk();
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

}  // namespace tabulon
