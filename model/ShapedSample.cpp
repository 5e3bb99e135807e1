// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShapedSample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Numerics.h"
#include "SinglePrecision.h"
#include "mixcore.h"

namespace tabulon {

using mixcore::to_single;

float distortionExponent(int16_t distortion) {
    return to_single(1.0 + double(distortion) / kDistortionDivisor);
}

SmoothingCoefficients smoothingCoefficients(int16_t noiseReduction) {
    const double open = 1.0 - double(noiseReduction) / 100.0;
    const float pole = to_single(kSmoothingMaxPole * (1.0 - open * open));
    return {to_single(1.0 - double(pole)), pole, 0.0f};
}

std::array<ChorusTap, 2> chorusTaps(int16_t chorus) {
    const double amount = double(chorus) / 100.0;
    std::array<ChorusTap, 2> taps{};
    for (size_t i = 0; i < taps.size(); ++i) {
        const ChorusVoice& voice = kChorusVoices[i];
        taps[i] = {voice.delay, to_single(kChorusMaxGain * amount), voice.rate, to_single(kChorusMaxDepth * amount),
                   voice.phase};
    }
    return taps;
}

int32_t keptFrames(int32_t frames, int16_t length) {
    if (frames <= 0) return 0;
    return std::clamp(roundHalfEven(double(frames) * double(length) / 100.0), 1, frames);
}

int32_t fadeFrames(int32_t kept) {
    return std::min(kept, std::max(roundHalfEven(double(kept) / kFadeDivisor), kMinFadeFrames));
}

int16_t shapedChannels(int16_t channels, const SoundShape& shape) {
    const SoundShape clamped = shape.Clamped();
    if (clamped.IsPlain() || (channels != 1 && channels != 2)) return channels;
    return clamped.Chorus > 0 ? int16_t(2) : channels;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// The soft saturation around the peak P: +-P stay at +-P, and an exponent above 1 lifts
// quiet values toward the peak; truncated toward zero.
void distort(std::vector<double>& v, double exponent) {
    double peak = 0;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    if (peak == 0) return;
    const double p = to_single(peak);
    for (double& x : v) {
        const double d = x / p;
        x = std::trunc(x > 0 ? p * (1.0 - std::pow(1.0 - d, exponent)) : p * (std::pow(d + 1.0, exponent) - 1.0));
    }
}

// One pass of the one-pole smoothing over every frame of each channel, from silence.
void smooth(std::vector<double>& v, int channels, SmoothingCoefficients k) {
    const double a = k.a, b = k.b;
    for (int ch = 0; ch < channels; ++ch) {
        double y = 0;
        for (size_t i = size_t(ch); i < v.size(); i += size_t(channels)) {
            y = a * v[i] + b * y;
            v[i] = y;
        }
    }
}

// Value of channel ch of `dry` read `back` frames (fractional) before frame i, linearly
// between the two frames around it; frames before the start are silence.
double delayed(const std::vector<double>& dry, int channels, int64_t i, double back, int ch) {
    const double at = double(i) - back;
    const double floorAt = std::floor(at);
    const int64_t k = int64_t(floorAt);
    const double f = at - floorAt;
    const int64_t frames = int64_t(dry.size()) / channels;
    auto value = [&](int64_t frame) { return frame < 0 || frame >= frames ? 0.0 : dry[size_t(frame * channels + ch)]; };
    return value(k) * (1.0 - f) + value(k + 1) * f;
}

// The chorus of the header: `in` has `channels` channels, the result two.
std::vector<double> chorus(const std::vector<double>& in, int channels, const std::array<ChorusTap, 2>& taps) {
    const int64_t frames = int64_t(in.size()) / channels;
    std::vector<double> out(size_t(frames * 2));
    for (int64_t i = 0; i < frames; ++i) {
        double wet[2];
        for (size_t t = 0; t < taps.size(); ++t) {
            const ChorusTap& tap = taps[t];
            // The swing starts at the voice's phase and is shifted so that it is 0 at frame 0.
            const double swing = double(tap.depth) * (std::sin((double(i) / 44100.0 * double(tap.rate) + double(tap.phase)) * 2.0 * kPi) -
                                                      std::sin(double(tap.phase) * 2.0 * kPi));
            wet[t] = double(tap.gain) * delayed(in, channels, i, double(tap.delay) + swing, 0);
            if (channels == 2) wet[t] = (wet[t] + double(tap.gain) * delayed(in, channels, i, double(tap.delay) + swing, 1)) * 0.5;
        }
        const double left = in[size_t(i * channels)];
        const double right = in[size_t(i * channels + channels - 1)];
        out[size_t(2 * i)] = left + wet[0] - wet[1];
        out[size_t(2 * i + 1)] = right - wet[0] + wet[1];
    }
    return out;
}

// The last `count` frames fade to silence along a raised cosine: weight 1 where the fade
// starts, 0 on the last frame.
void fadeTail(std::vector<double>& v, int channels, int32_t count) {
    const int64_t frames = int64_t(v.size()) / channels;
    const int64_t m = std::min<int64_t>(count, frames);
    for (int64_t i = 0; i < m; ++i) {
        const double w = 0.5 - 0.5 * std::cos(kPi * double(i) / double(m));
        for (int ch = 0; ch < channels; ++ch) v[size_t((frames - 1 - i) * channels + ch)] *= w;
    }
}

}  // namespace

std::vector<int16_t> shapeSample(const std::vector<int16_t>& values, int16_t channels, const SoundShape& requested) {
    const SoundShape shape = requested.Clamped();
    if (shape.IsPlain() || (channels != 1 && channels != 2)) return values;
    const int32_t frames = int32_t(values.size() / size_t(channels));
    // Every effect reads only what comes before (the smoothing is recursive, the chorus adds
    // delayed sound), so only the part that is kept is worked on.
    const int32_t kept = keptFrames(frames, shape.Length);
    const int16_t outChannels = shapedChannels(channels, shape);
    if (kept == 0) return {};

    std::vector<double> work(values.begin(), values.begin() + std::ptrdiff_t(kept) * channels);
    if (shape.Distortion > 0) distort(work, distortionExponent(shape.Distortion));
    if (shape.NoiseReduction > 0) {
        const SmoothingCoefficients k = smoothingCoefficients(shape.NoiseReduction);
        for (int pass = 0; pass < kSmoothingPasses; ++pass) smooth(work, channels, k);
    }
    if (shape.Chorus > 0) work = chorus(work, channels, chorusTaps(shape.Chorus));
    if (shape.Length < SoundShape::kMaxLength) fadeTail(work, outChannels, fadeFrames(kept));

    // Back to 16 bits with the loudest value at 90 % of full scale.
    double peak = 0;
    for (double x : work) peak = std::max(peak, std::fabs(x));
    std::vector<int16_t> shaped(work.size(), 0);
    if (peak == 0) return shaped;
    const double k = 32768.0 * 0.9 / peak;
    for (size_t i = 0; i < work.size(); ++i) shaped[i] = int16_t(std::clamp(roundHalfEven(work[i] * k), -32768, 32767));
    return shaped;
}

}  // namespace tabulon
