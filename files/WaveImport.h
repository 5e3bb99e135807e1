// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Turns a sound file that a user imports into the WAV image the engine reads: the canonical
// 44-byte RIFF/WAVE header followed by PCM data. A file the engine already accepts is taken
// as it is, header and declared data; WAV with extra chunks or the extensible header, 24-
// and 32-bit integer and float WAV, AIFF, FLAC and the other formats libsndfile reads are
// converted to 16 bits at 44100 Hz with their own one or two channels, other rates through
// band-limited resampling.
//
// The size limit is judged before any sample data is read: on the declared data size of a
// file taken as it is, on the converted size (from the declared frame count) otherwise.
// Nothing past the declared data is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabulon {

enum class WaveImportStatus {
    Accepted,         // image holds the canonical WAV image
    TooLarge,         // the image would hold more than the allowed data bytes
    NotValid,         // not a sound file that can be read
    TooManyChannels,  // a sound of more than two channels
    NoData,           // a sound file without a single frame
};

struct WaveImportResult {
    WaveImportStatus status = WaveImportStatus::NotValid;
    std::vector<uint8_t> image;  // empty unless Accepted
    bool converted = false;      // false: image is the file's header and data as they are
    // TooLarge: the longest sound of this file's kind that fits, in tenths of a second
    // (rounded down).
    int32_t longestTenths = 0;
};

// The largest data size of an imported sample.
inline constexpr int32_t kImportMaxDataBytes = 500000;

// The names of the files the import reads, as file dialog patterns.
inline constexpr const char* kImportFilePatterns =
    "*.wav *.wave *.aif *.aiff *.aifc *.flac *.ogg *.oga *.opus *.mp3 *.au *.snd *.caf *.w64 *.rf64";

// Reads the file at path (UTF-8) and returns its canonical image.
WaveImportResult ImportWaveFile(const std::string& path, int32_t maxDataBytes = kImportMaxDataBytes);

// The same for a file already in memory.
WaveImportResult ImportWaveImage(std::span<const uint8_t> bytes, int32_t maxDataBytes = kImportMaxDataBytes);

// True when the engine reads image as it is: a header verify_wavefile accepts whose data
// chunk starts at byte 44 and holds all the data it declares.
bool IsCanonicalWave(std::span<const uint8_t> image);

}  // namespace tabulon
