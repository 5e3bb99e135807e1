// Turns a sound file that a user imports into the WAV image the engine reads: the canonical
// 44-byte RIFF/WAVE header followed by PCM data. A file the engine already accepts is taken
// byte for byte; WAV with extra chunks or the extensible header, 24- and 32-bit integer and
// float WAV, AIFF, FLAC and the other formats libsndfile reads are converted to 16 bits at
// 44100 Hz with their own one or two channels, other rates through band-limited resampling.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabulon {

enum class WaveImportStatus {
    Accepted,  // image holds the canonical WAV image
    TooLarge,  // the canonical image would hold more than the allowed data bytes
    NotValid,  // the file cannot be read as a one- or two-channel sound
};

struct WaveImportResult {
    WaveImportStatus status = WaveImportStatus::NotValid;
    std::vector<uint8_t> image;  // empty unless Accepted
    bool converted = false;      // false: image is the file itself, byte for byte
};

// The largest data size of an imported sample.
inline constexpr int32_t kImportMaxDataBytes = 500000;

// Reads the file at path (UTF-8) and returns its canonical image.
WaveImportResult ImportWaveFile(const std::string& path, int32_t maxDataBytes = kImportMaxDataBytes);

// The same for a file already in memory.
WaveImportResult ImportWaveImage(std::span<const uint8_t> bytes, int32_t maxDataBytes = kImportMaxDataBytes);

// True when the engine reads image as it is: a header verify_wavefile accepts whose data
// chunk starts at byte 44 and holds all the data it declares.
bool IsCanonicalWave(std::span<const uint8_t> image);

}  // namespace tabulon
