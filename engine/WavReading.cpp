// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Checking a WAV image's header and converting its data to 16-bit values at 44100 frames
// per second, the form in which notes are pasted and previews played.
#include "EngineState.h"
#include "WavHeader.h"

using mixcore::engine;
using mixcore::WavHeader;
using mixcore::WavLayout;

namespace {

bool is_supported_rate(int32_t rate) { return rate == 44100 || rate == 22050 || rate == 11025; }

int32_t check_header(const WavHeader& h) {
    // A wrong tag or format chunk size is remembered, the last one winning, and reported
    // only when every field check below passes.
    int32_t tag_result = MIXCORE_WAV_OK;
    if (!h.riff_tag) tag_result = MIXCORE_WAV_NOT_RIFF;
    if (!h.wave_tag) tag_result = MIXCORE_WAV_NOT_WAVE;
    if (!h.fmt_tag) tag_result = MIXCORE_WAV_NOT_FMT;
    if (h.fmt_size != 16) tag_result = MIXCORE_WAV_BAD_FMT_SIZE;

    if (h.format_tag != 1) return MIXCORE_WAV_NOT_PCM;
    // 64-bit, so that absurd sizes cannot overflow the difference.
    if (int64_t(h.riff_size) - int64_t(h.data_size) < 36) return MIXCORE_WAV_BAD_RIFF_SIZE;
    if (h.channels > 2 || h.channels < 1) return MIXCORE_WAV_BAD_CHANNELS;
    if (!is_supported_rate(h.sample_rate)) return MIXCORE_WAV_BAD_RATE;
    if (h.bits_per_sample != 16 && h.bits_per_sample != 8) return MIXCORE_WAV_BAD_BITS;
    if (h.block_align != h.channels * (h.bits_per_sample / 8)) return MIXCORE_WAV_BAD_BLOCK_ALIGN;
    if (int64_t(h.bytes_per_second) != int64_t(h.block_align) * h.sample_rate)
        return MIXCORE_WAV_BAD_BYTE_RATE;
    if (h.data_size > engine().max_buffer_bytes) return MIXCORE_WAV_TOO_LARGE;
    return tag_result;
}

int16_t decode_value(const uint8_t* data, int32_t index, int32_t bytes_per_value) {
    if (bytes_per_value == 2) return mixcore::read_i16le(data + 2 * index);
    return int16_t((int32_t(data[index]) - 128) * 256);
}

}  // namespace

extern "C" {

int32_t verify_wavefile(const uint8_t* file) {
    if (file == nullptr) return MIXCORE_WAV_TRUNCATED;
    return check_header(WavHeader::read(file));
}

int32_t verify_wavefile_len(const uint8_t* file, int32_t length) {
    if (file == nullptr || length < mixcore::kWavHeaderBytes) return MIXCORE_WAV_TRUNCATED;
    const WavHeader header = WavHeader::read(file);
    if (const int32_t result = check_header(header); result != MIXCORE_WAV_OK) return result;
    if (header.data_size < 0 ||
        int64_t(mixcore::kWavHeaderBytes) + header.data_size > int64_t(length))
        return MIXCORE_WAV_TRUNCATED;
    return MIXCORE_WAV_OK;
}

int32_t prepped_size(const uint8_t* file) {
    if (file == nullptr) return 0;
    return WavLayout::of(WavHeader::read(file)).prepared_values;
}

int32_t prepped_size_test(const uint8_t* file, int32_t) { return prepped_size(file); }

int32_t extract_data(const uint8_t* file, int16_t* dest) {
    if (file == nullptr) return 3;
    const WavLayout layout = WavLayout::of(WavHeader::read(file));
    // 3 tells the caller that nothing was written (an unsupported rate, or any header
    // this conversion cannot read safely).
    if (!layout.usable || dest == nullptr) return 3;

    // Each frame (one value, or a left/right pair) is written `repeat` times in a row.
    // A last frame that the data holds only in part gets 0 for its missing value, so that
    // exactly prepared_values values are written and nothing past the data is read.
    const uint8_t* data = file + mixcore::kWavHeaderBytes;
    const int32_t channels = layout.channels;
    int32_t written = 0;
    for (int32_t first = 0; written < layout.prepared_values; first += channels) {
        for (int32_t r = 0; r < layout.repeat && written < layout.prepared_values; ++r) {
            for (int32_t c = 0; c < channels && written < layout.prepared_values; ++c) {
                const int32_t index = first + c;
                dest[written++] = index < layout.stored_values
                                      ? decode_value(data, index, layout.bytes_per_value)
                                      : int16_t(0);
            }
        }
    }
    return channels;
}

int32_t extract_data_test(const uint8_t* file, int16_t* dest, int32_t) {
    return extract_data(file, dest);
}

}  // extern "C"
