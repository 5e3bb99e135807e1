// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopMidiMessages.h"

#include <algorithm>
#include <stdexcept>

namespace tabulon {

namespace {

// Reads a range of the file's bytes, end exclusive, checking the bound before each read and
// throwing at the end. It refers to the vector without copying it, so the vector must outlive it.
class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, size_t at, size_t end) : bytes_(bytes), at_(at), end_(end) {}
    bool done() const { return at_ >= end_; }
    uint8_t byte() {
        if (at_ >= end_) throw std::runtime_error("the MIDI file ends early");
        return bytes_[at_++];
    }
    uint32_t fixed(int count) {
        uint32_t value = 0;
        // The first byte is the highest: 01 E0 gives 480.
        for (int i = 0; i < count; ++i) value = (value << 8) | byte();
        return value;
    }
    // Seven bits a byte, highest first, with the top bit set while more follow: 81 48 gives 1 *
    // 128 + 72 = 200. A fourth byte that still has it set is refused.
    uint32_t variable() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = byte();
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        throw std::runtime_error("a MIDI length is too long");
    }
    void skip(uint32_t count) {
        // Compares with the bytes left, because adding count to at_ first could wrap around.
        if (count > end_ - at_) throw std::runtime_error("the MIDI file ends early");
        at_ += count;
    }
    size_t at() const { return at_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_, end_;
};

struct Timed {
    uint64_t tick;
    mixcore_midi_event event;
};

}  // namespace

std::vector<mixcore_midi_event> loopMidiMessages(const std::vector<uint8_t>& file) {
    Reader header(file, 0, file.size());
    if (header.fixed(4) != 0x4D546864 || header.fixed(4) != 6) throw std::runtime_error("not a MIDI file");
    header.fixed(2);
    const uint32_t tracks = header.fixed(2);
    const uint32_t division = header.fixed(2);
    // A set top bit means time is counted in SMPTE frames, not in parts of a beat; zero would be a
    // division by zero below.
    if (division == 0 || (division & 0x8000)) throw std::runtime_error("the MIDI file counts no ticks a beat");

    std::vector<Timed> all;
    size_t at = header.at();
    for (uint32_t t = 0; t < tracks; ++t) {
        Reader chunk(file, at, file.size());
        const uint32_t id = chunk.fixed(4), length = chunk.fixed(4);
        if (length > file.size() - chunk.at()) throw std::runtime_error("a MIDI track runs past the file");
        // Set before the chunk's type is checked, so that chunks other than tracks are stepped
        // over whole.
        at = chunk.at() + length;
        if (id != 0x4D54726B) continue;
        Reader track(file, chunk.at(), at);
        uint64_t tick = 0;
        // Running status starts afresh in each track.
        uint8_t status = 0;
        while (!track.done()) {
            tick += track.variable();
            uint8_t first = track.byte();
            if (first == 0xFF) {
                track.byte();
                track.skip(track.variable());
                continue;
            }
            if (first == 0xF0 || first == 0xF7) {
                track.skip(track.variable());
                continue;
            }
            mixcore_midi_event event{};
            // A byte without the top bit is already the first data byte, and the last status
            // applies again: after 90 3C 64, a following 3C 00 is also a 90 message.
            if (first & 0x80) {
                status = first;
                first = track.byte();
            } else if (status == 0) {
                throw std::runtime_error("a MIDI message has no status");
            }
            const uint8_t kind = status & 0xF0;
            event.bytes[0] = status;
            event.bytes[1] = first;
            event.size = 2;
            // Program change (C0) and channel pressure (D0) carry one data byte, the other channel
            // messages two.
            if (kind != 0xC0 && kind != 0xD0) {
                event.bytes[2] = track.byte();
                event.size = 3;
            }
            // Tick 720 at 480 ticks a beat is beat 1.5.
            event.beat = double(tick) / double(division);
            all.push_back({tick, event});
        }
    }
    // The sort must be stable: tracks were appended one after another, and a note-off written
    // before a note-on at the same tick has to stay before it.
    std::stable_sort(all.begin(), all.end(), [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
    std::vector<mixcore_midi_event> out;
    out.reserve(all.size());
    for (const Timed& timed : all) out.push_back(timed.event);
    return out;
}

}  // namespace tabulon
