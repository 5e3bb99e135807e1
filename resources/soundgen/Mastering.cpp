// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Mastering.h"

#include <algorithm>
#include <cmath>

#include "DetMath.h"
#include "Loudness.h"

namespace soundgen {
namespace {

constexpr double kSilentDb = -66.0;     // below this the sound counts as gone
constexpr double kSilentTail = 0.006;   // seconds kept after the last audible sample
constexpr double kForcedFade = 0.030;   // fade for a buffer that ends too early

double peakOf(const Buffer& b)
{
    double peak = 0.0;
    for (double v : b)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

void scaleToPeak(Buffer& b, double target)
{
    const double peak = peakOf(b);
    if (peak > 0.0)
        for (double& v : b)
            v *= target / peak;
}

// A first-order high-pass at 12 Hz: removes offset without touching the kick fundamentals.
void blockDc(Buffer& b)
{
    const double r = expDet(-2.0 * kPi * 12.0 / kRate);
    double prevIn = 0.0;
    double prevOut = 0.0;
    for (double& v : b) {
        const double out = r * (prevOut + v - prevIn);
        prevIn = v;
        prevOut = out;
        v = out;
    }
}

// Whatever mean is left is taken out under the sound's own smoothed envelope, so the
// correction follows the level and the silent tail stays silent.
void removeMean(Buffer& b)
{
    Buffer env(b.size());
    OnePole smooth(30.0);
    for (size_t i = 0; i < b.size(); ++i)
        env[i] = smooth.process(std::fabs(b[i]));
    double sum = 0.0;
    double envSum = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        sum += b[i];
        envSum += env[i];
    }
    if (envSum <= 0.0)
        return;
    const double c = sum / envSum;
    for (size_t i = 0; i < b.size(); ++i)
        b[i] -= c * env[i];
}

// Scales to the wanted loudness, or less where the peak would pass its ceiling.
void scaleToLevel(Buffer& b, const Level& level)
{
    const double ceiling = dbToGain(level.peakDb);
    if (level.loudnessLufs == 0.0) {
        scaleToPeak(b, ceiling);
        return;
    }
    const double peak = peakOf(b);
    if (peak <= 0.0)
        return;
    double gain = dbToGain(level.loudnessLufs - momentaryLoudnessMax(b));
    gain = std::min(gain, ceiling / peak);
    for (double& v : b)
        v *= gain;
}

}  // namespace

std::vector<int16_t> master(Buffer sound, Level level, MasteringReport* report)
{
    const double target = dbToGain(level.peakDb);
    blockDc(sound);
    scaleToPeak(sound, target);

    // Cut once the sound has died away; fade out if it never does within its buffer.
    const double silent = dbToGain(kSilentDb);
    size_t last = 0;
    for (size_t i = 0; i < sound.size(); ++i)
        if (std::fabs(sound[i]) >= silent)
            last = i;
    const size_t tail = samplesFor(kSilentTail);
    if (last + tail < sound.size()) {
        sound.resize(last + tail);
    } else {
        if (report) {
            double tailPeak = 0.0;
            for (size_t i = sound.size() - tail; i < sound.size(); ++i)
                tailPeak = std::max(tailPeak, std::fabs(sound[i]));
            report->cutLevelDb = 20.0 * logDet(tailPeak) / 2.302585092994046;
        }
        const size_t fade = samplesFor(kForcedFade);
        const size_t end = sound.size() - tail;
        for (size_t i = end; i < sound.size(); ++i)
            sound[i] = 0.0;
        for (size_t i = 0; i < fade && i < end; ++i)
            sound[end - 1 - i] *= 0.5 - 0.5 * cosTurns(0.5 * static_cast<double>(i) / fade);
    }

    removeMean(sound);
    scaleToLevel(sound, level);

    std::vector<int16_t> pcm(sound.size());
    for (size_t i = 0; i < sound.size(); ++i) {
        const double v = std::floor(sound[i] * 32767.0 + 0.5);
        pcm[i] = static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
    }
    return pcm;
}

}  // namespace soundgen
