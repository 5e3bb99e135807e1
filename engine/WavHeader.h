// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The canonical 44-byte RIFF/WAVE header, read field by field (little-endian), and the
// layout of the 16-bit values its data becomes at 44100 frames per second.
#pragma once

#include <cstdint>
#include <cstring>

namespace mixcore {

inline constexpr int32_t kWavHeaderBytes = 44;

inline uint32_t read_u32le(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t read_i32le(const uint8_t* p) { return int32_t(read_u32le(p)); }
inline int16_t read_i16le(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

inline void write_u32le(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void write_u16le(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The fields of the first 44 bytes of a WAV image; reading them touches nothing beyond.
struct WavHeader {
    bool riff_tag, wave_tag, fmt_tag;
    int32_t riff_size;
    int32_t fmt_size;
    int16_t format_tag;
    int16_t channels;
    int32_t sample_rate;
    int32_t bytes_per_second;
    int16_t block_align;
    int16_t bits_per_sample;
    int32_t data_size;

    static WavHeader read(const uint8_t* file) {
        WavHeader h;
        h.riff_tag = std::memcmp(file, "RIFF", 4) == 0;
        h.riff_size = read_i32le(file + 4);
        h.wave_tag = std::memcmp(file + 8, "WAVE", 4) == 0;
        h.fmt_tag = std::memcmp(file + 12, "fmt ", 4) == 0;
        h.fmt_size = read_i32le(file + 16);
        h.format_tag = read_i16le(file + 20);
        h.channels = read_i16le(file + 22);
        h.sample_rate = read_i32le(file + 24);
        h.bytes_per_second = read_i32le(file + 28);
        h.block_align = read_i16le(file + 32);
        h.bits_per_sample = read_i16le(file + 34);
        h.data_size = read_i32le(file + 40);
        return h;
    }
};

// How the data of a header becomes 16-bit values at 44100 frames per second. A header
// that cannot be converted (channels other than 1 or 2, bits other than 8 or 16, a rate
// other than 11025, 22050 or 44100, a negative data size, or more values than an int32
// counts) gets usable = false and zero values: nothing is read and nothing is written.
struct WavLayout {
    bool usable = false;
    int32_t channels = 0;
    int32_t bytes_per_value = 0;  // 1 or 2
    int32_t repeat = 0;           // 44100 / rate: how often each frame is written
    int32_t stored_values = 0;    // whole values held in the data chunk
    int32_t prepared_values = 0;  // repeat x stored_values

    static WavLayout of(const WavHeader& h) {
        WavLayout l;
        const bool rate_supported =
            h.sample_rate == 44100 || h.sample_rate == 22050 || h.sample_rate == 11025;
        if (!rate_supported || (h.bits_per_sample != 8 && h.bits_per_sample != 16) ||
            (h.channels != 1 && h.channels != 2) || h.data_size < 0)
            return l;
        l.channels = h.channels;
        l.bytes_per_value = h.bits_per_sample / 8;
        l.repeat = 44100 / h.sample_rate;
        l.stored_values = h.data_size / l.bytes_per_value;
        const int64_t prepared = int64_t(l.repeat) * l.stored_values;
        if (prepared > INT32_MAX) return WavLayout{};
        l.prepared_values = int32_t(prepared);
        l.usable = true;
        return l;
    }
};

}  // namespace mixcore
