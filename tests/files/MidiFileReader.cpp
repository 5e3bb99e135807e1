// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MidiFileReader.h"

#include <stdexcept>

namespace tabulon::testing {

namespace {

// Turns the bytes of a MIDI file into tracks of events. readMidiFile walks the chunks with one
// Cursor and gives readTrack a second one that ends with the track chunk, so an event cannot run
// into the next chunk. Reads pass through need, which throws before a byte beyond the cursor's end
// is touched.
class Cursor {
public:
    Cursor(const std::vector<uint8_t>& bytes, size_t begin, size_t end) : bytes_(bytes), at_(begin), end_(end) {}

    bool done() const { return at_ >= end_; }
    uint8_t peek() const {
        need(1);
        return bytes_[at_];
    }
    uint8_t byte() {
        need(1);
        return bytes_[at_++];
    }
    // Most significant byte first: 01 E0 gives 480. A count above four would shift the first bytes
    // out of the result.
    uint32_t big(int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i) v = (v << 8) | byte();
        return v;
    }
    // At most four bytes, the last one with its high bit clear.
    uint32_t variableLength() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = byte();
            // Seven bits a byte, high group first: 81 48 gives 1 * 128 + 72 = 200.
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return v;
        }
        throw std::runtime_error("variable-length quantity longer than four bytes");
    }
    std::vector<uint8_t> take(size_t count) {
        need(count);
        std::vector<uint8_t> out(bytes_.begin() + std::ptrdiff_t(at_), bytes_.begin() + std::ptrdiff_t(at_ + count));
        at_ += count;
        return out;
    }
    size_t position() const { return at_; }

private:
    void need(size_t count) const {
        if (at_ + count > end_) throw std::runtime_error("data ends inside an item");
    }
    // Held by reference, so the vector must outlive the cursor.
    const std::vector<uint8_t>& bytes_;
    size_t at_;
    size_t end_;
};

// Program change and channel pressure carry one data byte, the other channel messages two.
// readTrack deals with statuses from F0 up before it asks.
int dataBytesOf(uint8_t status) {
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0:
            return 1;
        default:
            return 2;
    }
}

MidiTrack readTrack(Cursor in) {
    MidiTrack track;
    int64_t tick = 0;
    uint8_t running = 0;
    bool ended = false;
    while (!in.done()) {
        if (ended) throw std::runtime_error("events after the end of track");
        MidiEvent event;
        tick += in.variableLength();
        event.tick = tick;
        uint8_t first = in.byte();
        if (first == 0xFF) {
            event.status = 0xFF;
            event.metaType = in.byte();
            event.data = in.take(in.variableLength());
            // Only noted here, so that the next pass can refuse whatever follows inside the chunk.
            if (event.metaType == 0x2F) ended = true;
        } else if (first == 0xF0 || first == 0xF7) {
            event.status = first;
            event.data = in.take(in.variableLength());
            // System exclusive cancels running status, while a meta event leaves it standing here.
            running = 0;
        } else {
            if (first & 0x80) {
                if (first >= 0xF0) throw std::runtime_error("system common message inside a file");
                running = first;
                event.status = first;
            } else {
                if (running == 0) throw std::runtime_error("a data byte without a status");
                event.status = running;
                // Under running status the byte just read is already data: after 90 3C 40, the
                // bytes 00 3E 40 are a delta time and a second note on.
                event.data.push_back(first);
            }
            while (int(event.data.size()) < dataBytesOf(event.status)) {
                const uint8_t b = in.byte();
                if (b & 0x80) throw std::runtime_error("a status byte where data was due");
                event.data.push_back(b);
            }
        }
        track.events.push_back(std::move(event));
    }
    if (!ended) throw std::runtime_error("a track without its end");
    return track;
}

}  // namespace

MidiFile readMidiFile(const std::vector<uint8_t>& bytes) {
    Cursor in(bytes, 0, bytes.size());
    if (in.big(4) != 0x4D546864) throw std::runtime_error("no MThd chunk first");
    const uint32_t headerLength = in.big(4);
    if (headerLength < 6) throw std::runtime_error("header chunk too short");
    MidiFile file;
    file.format = int(in.big(2));
    const uint32_t trackCount = in.big(2);
    file.division = int(in.big(2));
    in.take(headerLength - 6);
    while (!in.done()) {
        const uint32_t type = in.big(4);
        const uint32_t length = in.big(4);
        const size_t begin = in.position();
        // The copy is dropped; the call moves past the chunk and throws if its length exceeds the
        // file, before readTrack gets that length as its bound.
        in.take(length);
        if (type == 0x4D54726B) file.tracks.push_back(readTrack(Cursor(bytes, begin, begin + length)));
    }
    if (file.tracks.size() != trackCount) throw std::runtime_error("track count differs from the header's");
    return file;
}

}  // namespace tabulon::testing
