// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WaveImport.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "SndfileMemoryStream.h"
#include "mixcore.h"

namespace tabulon {

namespace {

constexpr int kHeaderBytes = 44;
constexpr int32_t kRate = 44100;
// Rates beyond this are not sounds anyone records; they would also make the frame count
// allowed under the limit, and with it the memory used, grow without bound.
constexpr int kHighestRate = 768000;

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void putU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

WaveImportResult refused(WaveImportStatus status) {
    WaveImportResult result;
    result.status = status;
    return result;
}

WaveImportResult tooLarge(int32_t maxDataBytes, int64_t dataBytesPerSecond) {
    WaveImportResult result = refused(WaveImportStatus::TooLarge);
    if (dataBytesPerSecond > 0) result.longestTenths = int32_t(int64_t(maxDataBytes) * 10 / dataBytesPerSecond);
    return result;
}

// A header the engine reads as it is: verify_wavefile accepts it (the size aside) and the
// data chunk is where the engine takes it to be. The engine does not look at the data
// chunk's tag, so a file with another chunk in that place would pass its check and be read
// as noise.
bool isCanonicalHeader(const uint8_t* header) {
    const int32_t rc = verify_wavefile(header);
    if (rc != MIXCORE_WAV_OK && rc != MIXCORE_WAV_TOO_LARGE) return false;
    if (std::memcmp(header + 36, "data", 4) != 0) return false;
    return int32_t(readU32(header + 40)) >= 0;
}

// What to do with a file whose first bytes are a canonical header.
struct CanonicalPlan {
    enum Kind { Take, Refuse, Convert } kind = Convert;
    size_t imageBytes = 0;     // Take: the header and the declared data
    WaveImportResult refusal;  // Refuse
};

// Judged on the header alone, so a declared size beyond the limit is refused before any of
// the data is read. A file shorter than its header declares goes to libsndfile, which reads
// the frames that are there.
CanonicalPlan planCanonical(const uint8_t* header, uint64_t fileBytes, int32_t maxDataBytes) {
    CanonicalPlan plan;
    const int64_t dataBytes = int32_t(readU32(header + 40));
    if (dataBytes > maxDataBytes) {
        plan.kind = CanonicalPlan::Refuse;
        plan.refusal = tooLarge(maxDataBytes, int32_t(readU32(header + 28)));
    } else if (dataBytes == 0) {
        plan.kind = CanonicalPlan::Refuse;
        plan.refusal = refused(WaveImportStatus::NoData);
    } else if (uint64_t(kHeaderBytes + dataBytes) <= fileBytes) {
        plan.kind = CanonicalPlan::Take;
        plan.imageBytes = size_t(kHeaderBytes + dataBytes);
    }
    return plan;
}

// Reads count bytes at offset; false when the file has fewer.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* to, size_t count)>;

// The canonical header of a RIFF WAVE file whose format and data chunks lie anywhere among
// other chunks (a LIST chunk before the data, for instance), and where its data starts: the
// same sound is then judged and taken as it would be with a plain header. Nothing when the
// file has no such chunks.
std::optional<std::pair<std::array<uint8_t, kHeaderBytes>, uint64_t>> headerFromChunks(const ReadAt& read,
                                                                                     uint64_t fileBytes) {
    uint8_t riff[12];
    if (!read(0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::array<uint8_t, kHeaderBytes> header{};
    bool haveFormat = false;
    uint64_t at = 12;
    for (int chunk = 0; chunk < 1000 && at + 8 <= fileBytes; ++chunk) {
        uint8_t head[8];
        if (!read(at, head, 8)) return std::nullopt;
        const uint32_t length = readU32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0 && length >= 16) {
            if (!read(at + 8, header.data() + 20, 16)) return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0 && haveFormat) {
            std::memcpy(header.data(), "RIFF", 4);
            putU32(header.data() + 4, 36 + length);
            std::memcpy(header.data() + 8, "WAVEfmt ", 8);
            putU32(header.data() + 16, 16);
            std::memcpy(header.data() + 36, "data", 4);
            putU32(header.data() + 40, length);
            return std::make_pair(header, at + 8);
        }
        at += 8 + uint64_t(length) + (length & 1);
    }
    return std::nullopt;
}

WaveImportResult takeAsItIs(std::vector<uint8_t> image) {
    WaveImportResult result;
    result.status = WaveImportStatus::Accepted;
    result.image = std::move(image);
    return result;
}

std::vector<uint8_t> canonicalImage(const std::vector<int16_t>& values, int channels) {
    const uint32_t dataBytes = uint32_t(values.size() * 2);
    uint8_t h[kHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    putU32(h + 4, 36 + dataBytes);
    putU32(h + 16, 16);
    putU16(h + 20, 1);
    putU16(h + 22, uint16_t(channels));
    putU32(h + 24, kRate);
    putU32(h + 28, uint32_t(kRate * channels * 2));
    putU16(h + 32, uint16_t(channels * 2));
    putU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putU32(h + 40, dataBytes);
    std::vector<uint8_t> image(h, h + kHeaderBytes);
    image.reserve(kHeaderBytes + dataBytes);
    for (int16_t v : values) {
        image.push_back(uint8_t(uint16_t(v)));
        image.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return image;
}

// Float samples as the conversion takes them: not a number is silence and an infinity full
// scale, before resampling, which would otherwise spread either over its neighbours.
float soundSample(float x) {
    if (!(x == x)) return 0.0f;
    if (std::isinf(x)) return x > 0 ? 1.0f : -1.0f;
    return x;
}

// Full scale is clipped rather than wrapped.
int16_t toInt16(float x) {
    if (!(x == x)) return 0;
    const double v = std::nearbyint(double(x) * 32768.0);
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// Reads the declared frames of an open sound, resamples them to 44100 Hz and writes the
// image. Too long is known from the frame count, before any data is read or resampled.
WaveImportResult convert(SNDFILE* file, const SF_INFO& info, int32_t maxDataBytes) {
    if (info.channels > 2) return refused(WaveImportStatus::TooManyChannels);
    if (info.channels < 1 || info.samplerate <= 0 || info.samplerate > kHighestRate) return {};
    if (info.frames <= 0) return refused(WaveImportStatus::NoData);
    const double ratio = double(kRate) / double(info.samplerate);
    if (src_is_valid_ratio(ratio) == 0) return {};

    const int64_t convertedBytesPerSecond = int64_t(kRate) * info.channels * 2;
    const double outFrames = std::ceil(double(info.frames) * ratio);
    if (outFrames * info.channels * 2 > double(maxDataBytes)) return tooLarge(maxDataBytes, convertedBytesPerSecond);

    // Float data beyond full scale is read as it is and clipped on conversion.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    std::vector<float> in(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_float(file, in.data(), info.frames);
    if (got <= 0) return {};
    in.resize(size_t(got) * size_t(info.channels));
    std::transform(in.begin(), in.end(), in.begin(), soundSample);

    std::vector<float> out;
    if (info.samplerate == kRate) {
        out = std::move(in);
    } else {
        out.resize((size_t(std::ceil(double(got) * ratio)) + 16) * size_t(info.channels));
        SRC_DATA data{};
        data.data_in = in.data();
        data.input_frames = long(got);
        data.data_out = out.data();
        data.output_frames = long(out.size() / size_t(info.channels));
        data.end_of_input = 1;
        data.src_ratio = ratio;
        if (src_simple(&data, SRC_SINC_BEST_QUALITY, info.channels) != 0) return {};
        out.resize(size_t(data.output_frames_gen) * size_t(info.channels));
    }
    if (out.empty()) return refused(WaveImportStatus::NoData);
    if (double(out.size()) * 2 > double(maxDataBytes)) return tooLarge(maxDataBytes, convertedBytesPerSecond);

    std::vector<int16_t> values(out.size());
    std::transform(out.begin(), out.end(), values.begin(), toInt16);
    WaveImportResult result;
    result.status = WaveImportStatus::Accepted;
    result.image = canonicalImage(values, info.channels);
    result.converted = true;
    return result;
}

}  // namespace

bool IsCanonicalWave(std::span<const uint8_t> image) {
    if (image.size() < size_t(kHeaderBytes) || !isCanonicalHeader(image.data())) return false;
    return int64_t(kHeaderBytes) + int32_t(readU32(image.data() + 40)) <= int64_t(image.size());
}

WaveImportResult ImportWaveImage(std::span<const uint8_t> bytes, int32_t maxDataBytes) {
    if (bytes.empty()) return {};
    if (bytes.size() >= size_t(kHeaderBytes) && isCanonicalHeader(bytes.data())) {
        const CanonicalPlan plan = planCanonical(bytes.data(), bytes.size(), maxDataBytes);
        if (plan.kind == CanonicalPlan::Refuse) return plan.refusal;
        if (plan.kind == CanonicalPlan::Take)
            return takeAsItIs(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(plan.imageBytes)));
    } else if (const auto found = headerFromChunks(
                   [&](uint64_t offset, uint8_t* to, size_t count) {
                       if (offset > bytes.size() || count > bytes.size() - offset) return false;
                       std::memcpy(to, bytes.data() + offset, count);
                       return true;
                   },
                   bytes.size());
               found && isCanonicalHeader(found->first.data())) {
        const auto& [header, dataAt] = *found;
        const CanonicalPlan plan = planCanonical(header.data(), bytes.size() - dataAt + kHeaderBytes, maxDataBytes);
        if (plan.kind == CanonicalPlan::Refuse) return plan.refusal;
        if (plan.kind == CanonicalPlan::Take) {
            std::vector<uint8_t> image(header.begin(), header.end());
            image.insert(image.end(), bytes.begin() + std::ptrdiff_t(dataAt),
                         bytes.begin() + std::ptrdiff_t(dataAt + plan.imageBytes - kHeaderBytes));
            return takeAsItIs(std::move(image));
        }
    }
    SndfileMemoryStream stream{bytes, 0};
    SF_VIRTUAL_IO io = sndfileMemoryIo();
    SF_INFO info{};
    SndfilePtr file(sf_open_virtual(&io, SFM_READ, &info, &stream));
    if (!file) return {};
    return convert(file.get(), info, maxDataBytes);
}

WaveImportResult ImportWaveFile(const std::string& path, int32_t maxDataBytes) {
    // Only regular files: a device or a pipe could block the read for ever. An empty file
    // (also what most system files report) is not a sound.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) return {};

    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return {};
        uint8_t header[kHeaderBytes];
        if (size >= uintmax_t(kHeaderBytes) && in.read(reinterpret_cast<char*>(header), kHeaderBytes) &&
            isCanonicalHeader(header)) {
            const CanonicalPlan plan = planCanonical(header, size, maxDataBytes);
            if (plan.kind == CanonicalPlan::Refuse) return plan.refusal;
            if (plan.kind == CanonicalPlan::Take) {
                // The header and the data it declares, and nothing of what follows.
                std::vector<uint8_t> image(plan.imageBytes);
                std::memcpy(image.data(), header, kHeaderBytes);
                if (!in.read(reinterpret_cast<char*>(image.data() + kHeaderBytes),
                             std::streamsize(plan.imageBytes - kHeaderBytes)))
                    return {};
                return takeAsItIs(std::move(image));
            }
        } else if (const auto found = headerFromChunks(
                       [&](uint64_t offset, uint8_t* to, size_t count) {
                           in.clear();
                           return bool(in.seekg(std::streamoff(offset)) &&
                                       in.read(reinterpret_cast<char*>(to), std::streamsize(count)));
                       },
                       size);
                   found && isCanonicalHeader(found->first.data())) {
            const auto& [canonical, dataAt] = *found;
            const CanonicalPlan plan = planCanonical(canonical.data(), size - dataAt + kHeaderBytes, maxDataBytes);
            if (plan.kind == CanonicalPlan::Refuse) return plan.refusal;
            if (plan.kind == CanonicalPlan::Take) {
                std::vector<uint8_t> image(plan.imageBytes);
                std::memcpy(image.data(), canonical.data(), kHeaderBytes);
                in.clear();
                if (!in.seekg(std::streamoff(dataAt)) ||
                    !in.read(reinterpret_cast<char*>(image.data() + kHeaderBytes),
                             std::streamsize(plan.imageBytes - kHeaderBytes)))
                    return {};
                return takeAsItIs(std::move(image));
            }
        }
    }

    // Anything else goes to libsndfile straight from the disk; it reads the frames asked for.
    SF_INFO info{};
    SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return {};
    return convert(file.get(), info, maxDataBytes);
}

}  // namespace tabulon
