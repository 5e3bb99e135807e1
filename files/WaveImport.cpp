#include "WaveImport.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "mixcore.h"

namespace tabulon {

namespace {

constexpr int kHeaderBytes = 44;
constexpr int32_t kRate = 44100;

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

// The header alone, as verify_wavefile judges it, with the data chunk where the engine
// takes it to be. The engine does not look at the data chunk's tag, so a file with another
// chunk in that place would pass its check and be read as noise.
enum class HeaderKind { Canonical, CanonicalTooLarge, Other };

HeaderKind judgeHeader(const uint8_t* header, int32_t maxDataBytes) {
    const int32_t rc = verify_wavefile(header);
    if (rc != MIXCORE_WAV_OK && rc != MIXCORE_WAV_TOO_LARGE) return HeaderKind::Other;
    if (std::memcmp(header + 36, "data", 4) != 0) return HeaderKind::Other;
    const int32_t dataSize = int32_t(readU32(header + 40));
    if (dataSize < 0) return HeaderKind::Other;
    return dataSize > maxDataBytes ? HeaderKind::CanonicalTooLarge : HeaderKind::Canonical;
}

// Whether the data the header declares is all there.
bool dataComplete(std::span<const uint8_t> image) {
    return int64_t(kHeaderBytes) + int32_t(readU32(image.data() + 40)) <= int64_t(image.size());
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

int16_t toInt16(float x) {
    // Not a number reads as silence; full scale is clipped rather than wrapped.
    if (!(x == x)) return 0;
    const double v = std::nearbyint(double(x) * 32768.0);
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// Reads every frame of an open sound, resamples it to 44100 Hz and writes the image.
WaveImportResult convert(SNDFILE* file, const SF_INFO& info, int32_t maxDataBytes) {
    WaveImportResult result;
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) return result;
    const double ratio = double(kRate) / double(info.samplerate);
    if (src_is_valid_ratio(ratio) == 0) return result;

    // Too large is known from the frame count, before any data is read or resampled.
    const double outFrames = std::ceil(double(info.frames) * ratio);
    if (outFrames * info.channels * 2 > double(maxDataBytes)) {
        result.status = WaveImportStatus::TooLarge;
        return result;
    }

    // Float data beyond full scale is read as it is and clipped on conversion.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    std::vector<float> in(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_float(file, in.data(), info.frames);
    if (got <= 0) return result;
    in.resize(size_t(got) * size_t(info.channels));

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
        if (src_simple(&data, SRC_SINC_BEST_QUALITY, info.channels) != 0) return result;
        out.resize(size_t(data.output_frames_gen) * size_t(info.channels));
    }
    if (out.empty()) return result;
    if (double(out.size()) * 2 > double(maxDataBytes)) {
        result.status = WaveImportStatus::TooLarge;
        return result;
    }

    std::vector<int16_t> values(out.size());
    std::transform(out.begin(), out.end(), values.begin(), toInt16);
    result.status = WaveImportStatus::Accepted;
    result.image = canonicalImage(values, info.channels);
    result.converted = true;
    return result;
}

WaveImportResult takeAsItIs(std::vector<uint8_t> image) {
    WaveImportResult result;
    result.status = WaveImportStatus::Accepted;
    result.image = std::move(image);
    return result;
}

WaveImportResult tooLarge() {
    WaveImportResult result;
    result.status = WaveImportStatus::TooLarge;
    return result;
}

// libsndfile reading from a block of memory.
struct MemoryStream {
    std::span<const uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) { return sf_count_t(static_cast<MemoryStream*>(user)->bytes.size()); }

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    sf_count_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? sf_count_t(s->bytes.size()) : 0;
    s->pos = std::clamp<sf_count_t>(base + offset, 0, sf_count_t(s->bytes.size()));
    return s->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(sf_count_t(s->bytes.size()) - s->pos, 0, count);
    std::memcpy(ptr, s->bytes.data() + s->pos, size_t(n));
    s->pos += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memTell(void* user) { return static_cast<MemoryStream*>(user)->pos; }

}  // namespace

bool IsCanonicalWave(std::span<const uint8_t> image) {
    if (image.size() < size_t(kHeaderBytes)) return false;
    return judgeHeader(image.data(), std::numeric_limits<int32_t>::max()) == HeaderKind::Canonical &&
           dataComplete(image);
}

WaveImportResult ImportWaveImage(std::span<const uint8_t> bytes, int32_t maxDataBytes) {
    if (bytes.size() >= size_t(kHeaderBytes) && dataComplete(bytes)) {
        switch (judgeHeader(bytes.data(), maxDataBytes)) {
        case HeaderKind::Canonical: return takeAsItIs(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        case HeaderKind::CanonicalTooLarge: return tooLarge();
        case HeaderKind::Other: break;
        }
    }
    MemoryStream stream{bytes, 0};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    SndfilePtr file(sf_open_virtual(&io, SFM_READ, &info, &stream));
    if (!file) return {};
    return convert(file.get(), info, maxDataBytes);
}

WaveImportResult ImportWaveFile(const std::string& path, int32_t maxDataBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) return {};

    // A file whose header the engine accepts is read whole and kept as it is; anything else
    // goes to libsndfile straight from the disk, so a long recording is not read twice.
    uint8_t header[kHeaderBytes];
    if (size >= kHeaderBytes && in.read(reinterpret_cast<char*>(header), kHeaderBytes)) {
        const HeaderKind kind = judgeHeader(header, maxDataBytes);
        const bool complete = int64_t(kHeaderBytes) + int32_t(readU32(header + 40)) <= int64_t(size);
        if (kind == HeaderKind::CanonicalTooLarge && complete) return tooLarge();
        if (kind == HeaderKind::Canonical && complete) {
            std::vector<uint8_t> image(static_cast<size_t>(size));
            in.seekg(0, std::ios::beg);
            if (!in.read(reinterpret_cast<char*>(image.data()), size)) return {};
            return takeAsItIs(std::move(image));
        }
    }
    in.close();

    SF_INFO info{};
    SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return {};
    return convert(file.get(), info, maxDataBytes);
}

}  // namespace tabulon
