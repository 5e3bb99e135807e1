// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrimmedImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tabulon {
namespace {

// Shortens over-long sounds to a byte limit and words the notice about it. A file is first
// imported under the caller's limit; only a refusal as too large leads to a second, longer read,
// whose image is then cut in place, faded and given new header sizes. The cutter also works alone
// on an image already in memory.
constexpr int32_t kHeaderBytes = 44;
// The most a sound is read before it is cut: ten minutes of stereo.
constexpr int32_t kLongestRead = 600 * 44100 * 4;

uint32_t readU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

bool TrimWaveImage(std::vector<uint8_t>& image, int32_t maxDataBytes)
{
    // This check also ensures that the declared data size is not negative and lies within the
    // image, which the arithmetic below relies on.
    if (!IsCanonicalWave(image) || readU16(image.data() + 34) != 16)
        return false;
    const int channels = readU16(image.data() + 22);
    if (channels < 1 || channels > 2)
        return false;
    const int32_t frameBytes = 2 * channels;
    const int32_t dataBytes = int32_t(readU32(image.data() + 40));
    // Division drops a partial frame: a limit of 1001 bytes in stereo keeps 250 frames, 1000
    // bytes.
    const int32_t keptFrames = std::min(dataBytes, maxDataBytes) / frameBytes;
    image.resize(size_t(kHeaderBytes) + size_t(keptFrames) * size_t(frameBytes));
    putU32(image.data() + 40, uint32_t(keptFrames * frameBytes));
    putU32(image.data() + 4, uint32_t(36 + keptFrames * frameBytes));
    // The fade: frame i of the last n is scaled by (n - 1 - i) / n, rounded half to even.
    const int32_t n = std::min(kTrimFadeFrames, keptFrames);
    // The fade is applied even when nothing was cut. With 441 frames the gain runs from 440/441 to
    // 0; with no frames the loop, and its division by n, is skipped.
    for (int32_t i = 0; i < n; ++i) {
        const double gain = double(n - 1 - i) / double(n);
        for (int c = 0; c < channels; ++c) {
            uint8_t* p = image.data() + kHeaderBytes + size_t(keptFrames - n + i) * size_t(frameBytes) + 2 * c;
            const int16_t v = int16_t(p[0] | (p[1] << 8));
            const int16_t faded = int16_t(std::nearbyint(double(v) * gain));
            p[0] = uint8_t(uint16_t(faded) & 0xFF);
            p[1] = uint8_t(uint16_t(faded) >> 8);
        }
    }
    return true;
}

TrimmedImport ImportWaveFileTrimmed(const std::string& path, int32_t maxDataBytes)
{
    TrimmedImport out;
    out.result = ImportWaveFile(path, maxDataBytes);
    if (out.result.status != WaveImportStatus::TooLarge)
        return out;
    WaveImportResult whole = ImportWaveFile(path, kLongestRead);
    // On failure, such as an 8-bit image, the caller still gets the first TooLarge result.
    if (whole.status != WaveImportStatus::Accepted || !TrimWaveImage(whole.image, maxDataBytes))
        return out;
    whole.converted = true;
    out.result = std::move(whole);
    out.trimmed = true;
    return out;
}

std::string TrimmedImportText(const std::string& fileName, int32_t maxDataBytes, int channels)
{
    // Rounded down: 1000000 bytes in mono give 113 tenths, shown as 11.3. The 64-bit product keeps
    // large limits from overflowing.
    const int32_t tenths = int32_t(int64_t(maxDataBytes) * 10 / (int64_t(44100) * 2 * std::max(channels, 1)));
    return "\"" + fileName + "\" is longer than the " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
           " seconds an imported sound can last.\nIts first " + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10) + " seconds were taken, ending in a short fade.";
}

}  // namespace tabulon
