// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading and patching little-endian fields of a document held as bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace tabulon::testing {

inline int32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return int32_t(uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
                   uint32_t(b.at(at + 3)) << 24);
}
inline int16_t get16(const std::vector<uint8_t>& b, size_t at) {
    return int16_t(uint16_t(b.at(at) | b.at(at + 1) << 8));
}
inline void put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(uint32_t(v) >> (8 * i));
}
inline void put16(std::vector<uint8_t>& b, size_t at, int16_t v) {
    b.at(at) = uint8_t(uint16_t(v));
    b.at(at + 1) = uint8_t(uint16_t(v) >> 8);
}
inline void putFloat(std::vector<uint8_t>& b, size_t at, float v) {
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(b, at, bits);
}

// Offsets of a layer record's fields, from the start of the record.
constexpr size_t kLayerSourceType = 16;
constexpr size_t kLayerBankNumber = 146;
constexpr size_t kLayerNoteCount = 150;
constexpr size_t kLayerNotes = 152;
constexpr size_t kNoteSize = 37;
constexpr size_t kStripSize = 110;

// 0-based offsets of the layer entries of a well-formed document.
inline std::vector<size_t> layerOffsets(const std::vector<uint8_t>& b) {
    std::vector<size_t> out;
    size_t at = 542;
    for (int32_t i = 0; i < get32(b, 538); ++i) {
        out.push_back(at);
        at += kLayerNotes + kNoteSize * size_t(get16(b, at + kLayerNoteCount)) + kStripSize;
    }
    return out;
}

// 0-based offset of the bank index (BankIndexPos - 1).
inline size_t bankIndexOffset(const std::vector<uint8_t>& b) { return size_t(get32(b, 0) - 1); }

// The bytes of bank block k (1-based).
inline std::vector<uint8_t> bankBlock(const std::vector<uint8_t>& b, int k) {
    size_t index = bankIndexOffset(b);
    size_t pos = size_t(get32(b, index + 8 * k - 4)) - 1;
    size_t len = size_t(get32(b, index + 8 * k));
    return std::vector<uint8_t>(b.begin() + long(pos), b.begin() + long(pos + len));
}

}  // namespace tabulon::testing
