// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StudioExport.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "Numerics.h"
#include "MixFactors.h"
#include "SteadyLevel.h"
#include "mixcore.h"

namespace tabulon {

namespace {

constexpr int64_t kTailFramesAt44100 = 441;
constexpr int64_t kResamplePad = 4096;  // frames of the loop fed in before and after it

int64_t loopFrames() { return copy_master_buffer(nullptr, 0) / 2; }

int64_t framesAtRate(int64_t frames44100, int32_t rate) {
    if (rate == 44100) return frames44100;
    return int64_t(std::nearbyint(double(frames44100) * double(rate) / 44100.0));
}

int64_t fullScaleOf(int16_t bits) { return bits == 24 ? 8388608 : 32768; }

// A value rounded half to even and held within the depth's range.
int64_t quantised(long double value, int16_t bits) {
    const long double full = (long double)fullScaleOf(bits);
    const long double rounded = std::nearbyint(std::clamp(value, -full, full - 1.0L));
    return int64_t(rounded);
}

void putValue(uint8_t*& out, int64_t value, int16_t bits) {
    const uint32_t v = uint32_t(value);
    *out++ = uint8_t(v);
    *out++ = uint8_t(v >> 8);
    if (bits == 24) *out++ = uint8_t(v >> 16);
}

void writeHeader(uint8_t* image, int32_t rate, int16_t bits, int64_t dataSize) {
    auto u16 = [&](int at, uint32_t v) {
        image[at] = uint8_t(v);
        image[at + 1] = uint8_t(v >> 8);
    };
    auto u32 = [&](int at, uint32_t v) {
        u16(at, v & 0xFFFF);
        u16(at + 2, v >> 16);
    };
    const uint32_t blockAlign = 2u * uint32_t(bits / 8);
    std::memcpy(image, "RIFF", 4);
    u32(4, uint32_t(dataSize + 36));
    std::memcpy(image + 8, "WAVEfmt ", 8);
    u32(16, 16);
    u16(20, 1);  // PCM
    u16(22, 2);
    u32(24, uint32_t(rate));
    u32(28, uint32_t(rate) * blockAlign);
    u16(32, blockAlign);
    u16(34, uint32_t(bits));
    std::memcpy(image + 36, "data", 4);
    u32(40, uint32_t(dataSize));
}

// The loop's mix at 44100 Hz in 16-bit units, as the engine's export forms it before its
// truncation: (master + reverb x weight) x output scale, in extended precision.
std::vector<long double> loopMix() {
    set_scale();  // the scale and the limiter for the loop as it is now, as the engine's export does
    const int32_t entries = copy_master_buffer(nullptr, 0);
    std::vector<int32_t> master(size_t(std::max(entries, 0))), reverb(master.size());
    copy_master_buffer(master.data(), entries);
    copy_reverb_buffer(reverb.data(), entries);
    const long double amp = current_reverb_amp();
    const long double scale = (long double)double(current_output_scale());
    // The steady level's limiter, when it cuts: each frame's gain, as the engine applies it.
    std::vector<float> limiter(size_t(std::max(copy_limiter_gains(nullptr, 0), 0)));
    copy_limiter_gains(limiter.data(), int32_t(limiter.size()));
    if (limiter.size() != master.size() / 2) limiter.clear();
    std::vector<long double> mix(master.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        mix[i] = ((long double)master[i] + (long double)reverb[i] * amp) * scale;
        if (!limiter.empty()) mix[i] = mix[i] * (long double)limiter[i / 2];
    }
    return mix;
}

// One pass resampled from 44100 Hz to outFrames frames, round the loop: the loop is fed
// in with its own end before it and its own start after it, and the output of the loop
// itself is kept. mix holds `channels` values a frame in 16-bit units, and so does the result.
std::vector<double> resampledPass(const std::vector<long double>& mix, int channels, int64_t outFrames) {
    const int64_t frames = int64_t(mix.size()) / channels;
    const int64_t total = frames + 2 * kResamplePad;
    std::vector<float> in(size_t(total * channels));
    for (int64_t i = 0; i < total; ++i) {
        const int64_t frame = ((i - kResamplePad) % frames + frames) % frames;
        for (int ch = 0; ch < channels; ++ch)
            in[size_t(channels * i + ch)] = float(mix[size_t(channels * frame + ch)] / 32768.0L);
    }
    const double ratio = double(outFrames) / double(frames);
    const int64_t capacity = int64_t(std::ceil(double(total) * ratio)) + 64;
    std::vector<float> out(size_t(capacity * channels));
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = long(total);
    data.data_out = out.data();
    data.output_frames = long(capacity);
    data.src_ratio = ratio;
    data.end_of_input = 1;
    if (const int error = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, channels); error != 0)
        throw std::runtime_error(std::string("cannot resample the loop: ") + src_strerror(error));
    const int64_t first = int64_t(std::nearbyint(double(kResamplePad) * ratio));
    std::vector<double> pass(size_t(outFrames * channels), 0.0);
    for (int64_t j = 0; j < outFrames && first + j < int64_t(data.output_frames_gen); ++j)
        for (int ch = 0; ch < channels; ++ch)
            pass[size_t(channels * j + ch)] = double(out[size_t(channels * (first + j) + ch)]) * 32768.0;
    return pass;
}

// Uniform values in [0, 1) from a fixed seed (xorshift64*), so a render is the same every
// time and everywhere.
class DitherNoise {
public:
    double next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return double((state_ * 0x2545F4914F6CDD1DULL) >> 11) * 0x1p-53;
    }

private:
    uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// The low quality band-limited: the engine's image for its header and size, its sample
// data written again from the mono mix resampled to 22050 Hz round the loop (libsamplerate's
// low-pass removes what 22050 Hz cannot hold), with triangular dither of one 8-bit step
// before rounding to 8 bits. A loop that is not seamless fades over its last 441 frames.
std::vector<uint8_t> filteredLowImage() {
    std::vector<uint8_t> image = renderExport(ExportQuality::Low);
    if (image.size() <= 44) return image;
    const int64_t outFrames = int64_t(uint32_t(image[40]) | uint32_t(image[41]) << 8 | uint32_t(image[42]) << 16 |
                                      uint32_t(image[43]) << 24);
    const std::vector<long double> stereo = loopMix();
    std::vector<long double> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = (stereo[2 * i] + stereo[2 * i + 1]) * 0.5L;
    const std::vector<double> low = resampledPass(mono, 1, outFrames);
    const int64_t tail = seamless_loop() != 0 ? 0 : std::min<int64_t>(kTailFramesAt44100, outFrames);
    DitherNoise noise;
    for (int64_t j = 0; j < outFrames; ++j) {
        const int64_t k = j - (outFrames - tail);
        const double fade = k >= 0 ? double(tail - k) / double(tail) : 1.0;
        const double dither = noise.next() - noise.next();
        const double value = std::nearbyint(low[size_t(j)] * fade / 256.0 + dither) + 128.0;
        image[size_t(44 + j)] = uint8_t(std::clamp(value, 0.0, 255.0));
    }
    return image;
}

}  // namespace

std::string renderOptionsProblem(const RenderOptions& options) {
    if (options.rate != 44100 && options.rate != 48000 && options.rate != 96000)
        return "the rate must be 44100, 48000 or 96000 Hz";
    if (options.bits != 16 && options.bits != 24) return "the depth must be 16 or 24 bits";
    if (options.passes != 1 && options.passes != 2 && options.passes != 4 && options.passes != 8)
        return "the passes must be 1, 2, 4 or 8";
    if (options.quality == ExportQuality::Low && !options.engineFormat())
        return "the low quality has one format: one pass, 22050 Hz, 8 bits";
    return {};
}

int64_t renderImageSize(const RenderOptions& options) {
    if (options.engineFormat()) return exportSize(options.quality);
    const int64_t frames = loopFrames();
    if (frames <= 0) return 44;
    const int64_t data = framesAtRate(frames, options.rate) * options.passes * 2 * (options.bits / 8);
    return data + 44 > INT32_MAX ? -1 : data + 44;
}

std::vector<uint8_t> renderImage(const RenderOptions& options) {
    if (const std::string problem = renderOptionsProblem(options); !problem.empty())
        throw std::invalid_argument(problem);
    if (options.quality == ExportQuality::Low) return filteredLowImage();
    if (options.engineFormat()) return renderExport(options.quality);
    const int64_t size = renderImageSize(options);
    if (size < 0) throw std::length_error("the export is too large for a WAV file");
    std::vector<uint8_t> image(size_t(size), 0);
    const int64_t dataSize = size - 44;
    writeHeader(image.data(), options.rate, options.bits, dataSize);
    if (dataSize == 0) return image;

    const std::vector<long double> mix = loopMix();
    const int64_t outFrames = framesAtRate(int64_t(mix.size()) / 2, options.rate);
    std::vector<double> resampled;
    if (options.rate != 44100) resampled = resampledPass(mix, 2, outFrames);
    const int64_t tail = seamless_loop() != 0 ? 0 : framesAtRate(kTailFramesAt44100, options.rate);
    const long double depthFactor = (long double)(fullScaleOf(options.bits) / 32768);
    uint8_t* out = image.data() + 44;
    for (int pass = 0; pass < options.passes; ++pass) {
        const bool last = pass == options.passes - 1;
        for (int64_t j = 0; j < outFrames; ++j) {
            // The end fade: (tail - k) / tail on frame k of the last `tail` frames.
            const int64_t k = j - (outFrames - tail);
            const long double fade = last && k >= 0 ? (long double)(tail - k) / (long double)tail : 1.0L;
            for (int ch = 0; ch < 2; ++ch) {
                const size_t at = size_t(2 * j + ch);
                if (options.rate == 44100 && options.bits == 16) {
                    const long double y = std::trunc(mix[at] * fade);
                    putValue(out, int64_t(std::clamp(y, -32768.0L, 32767.0L)), 16);
                } else {
                    const long double y = options.rate == 44100 ? mix[at] : (long double)resampled[at];
                    putValue(out, quantised(y * depthFactor * fade, options.bits), options.bits);
                }
            }
        }
    }
    return image;
}

}  // namespace tabulon
