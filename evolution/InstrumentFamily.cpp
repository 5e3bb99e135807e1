// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "InstrumentFamily.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "WaveResources.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

// Sorts a layer's sound into a percussion family by one of two routes. A built-in sound is looked
// up by its normalised key in the instrument table; other samples are reduced to brightness and
// length, which fixed thresholds then turn into a family. Whatever neither route can place,
// silence included, ends as Other.
std::string upperTrimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    std::string key(text.substr(first, last - first + 1));
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

InstrumentFamily familyOfKey(std::string_view text) {
    const std::string key = upperTrimmed(text);
    for (const Instrument& instrument : builtinInstruments()) {
        if (instrument.key != key) continue;
        if (instrument.family == "Kick Drums") return InstrumentFamily::Kick;
        if (instrument.family == "Snare Drums") return InstrumentFamily::Snare;
        if (instrument.family == "Hihats") return InstrumentFamily::Hihat;
        // The clap takes the backbeat like a snare; shakers, maracas and the tambourine keep
        // time like a hihat. Congas, ethnic drums, toms, bells and blocks are other percussion.
        if (key == "CLAP2") return InstrumentFamily::Snare;
        if (key == "SHAKER" || key == "MARACAS" || key == "TAMBOURI") return InstrumentFamily::Hihat;
        return InstrumentFamily::Other;
    }
    return InstrumentFamily::Other;
}

SoundMeasure measureSound(const std::vector<int16_t>& samples, int channels) {
    SoundMeasure measure;
    if (channels < 1) return measure;
    const size_t frames = samples.size() / size_t(channels);
    // Brightness needs a step between two frames; the zero measure returned here becomes Other in
    // familyOfSound.
    if (frames < 2) return measure;
    double energy = 0.0, stepEnergy = 0.0, peak = 0.0, previous = 0.0;
    for (size_t f = 0; f < frames; ++f) {
        double x = 0.0;
        for (int c = 0; c < channels; ++c) x += samples[f * size_t(channels) + size_t(c)];
        // Channels are averaged, so brightness and peak come from one mono signal.
        x /= channels;
        energy += x * x;
        if (f > 0) stepEnergy += (x - previous) * (x - previous);
        peak = std::max(peak, std::fabs(x));
        previous = x;
    }
    // Silence would make the ratio below divide by zero.
    if (energy <= 0.0) return measure;
    const double ratio = stepEnergy / energy;  // 4 sin^2(w / 2) for a sine of angular step w
    // The clamp keeps rounding from pushing asin out of its domain.
    const double half = std::min(1.0, std::sqrt(ratio) / 2.0);
    // Solves the sine relation for frequency: a ratio of 2 gives half 0.707, an angular step of
    // pi/2 and so 11025 Hz.
    measure.brightnessHz = 2.0 * std::asin(half) * 44100.0 / (2.0 * M_PI);
    size_t last = 0;
    for (size_t f = 0; f < frames; ++f) {
        double x = 0.0;
        for (int c = 0; c < channels; ++c) x += samples[f * size_t(channels) + size_t(c)];
        // Keeps the latest loud frame, so a quiet gap in the middle does not end the sound.
        if (std::fabs(x / channels) >= peak / 100.0) last = f;
    }
    measure.lengthSeconds = double(last + 1) / 44100.0;
    return measure;
}

InstrumentFamily familyOfSound(const SoundMeasure& measure) {
    if (measure.brightnessHz <= 0.0) return InstrumentFamily::Other;
    if (measure.brightnessHz < 300.0) return InstrumentFamily::Kick;
    // The order matters: 6000 Hz for 0.5 s also meets the snare test but is a hihat, while 6000 Hz
    // for 2 s fails both and is Other.
    if (measure.brightnessHz >= 5000.0 && measure.lengthSeconds < 1.5) return InstrumentFamily::Hihat;
    if (measure.brightnessHz >= 1500.0 && measure.lengthSeconds < 0.6) return InstrumentFamily::Snare;
    return InstrumentFamily::Other;
}

InstrumentFamily familyOfLayer(const clsTrack& layer) {
    // Source type -1 marks a built-in sound, whose source path holds the key.
    if (layer.SourceType() == -1) return familyOfKey(layer.SourcePath());
    return familyOfSound(measureSound(layer.SampleData(), layer.SampleChannels()));
}

}  // namespace tabulon
