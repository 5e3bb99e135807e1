// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The building blocks of every instrument: tuned modes with a pitch glide, band-limited
// square clusters, filtered noise, envelopes and saturation, all on plain sample buffers
// at 44100 Hz.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "Filters.h"
#include "Prng.h"

namespace soundgen {

using Buffer = std::vector<double>;

size_t samplesFor(double seconds);
Buffer silence(double seconds);

// One vibrating mode: frequency as a multiple of the fundamental, level, and the time in
// seconds in which it falls to 1/e.
struct Mode {
    double ratio;
    double gain;
    double decay;
};

// A fundamental that starts (1 + glide) times higher and settles with time constant
// glideTime: the tension rise of a struck head.
struct Pitch {
    double hz;
    double glide = 0.0;
    double glideTime = 0.03;
    double at(double t) const;
};

// Adds decaying sines, all starting at phase zero (a struck body starts from rest).
void addModes(Buffer& out, const Pitch& pitch, std::initializer_list<Mode> modes, double gain);

// Circular membrane mode ratios (Bessel zeros relative to the (0,1) mode).
namespace membrane {
constexpr double m01 = 1.0, m11 = 1.594, m21 = 2.136, m02 = 2.296, m31 = 2.653, m12 = 2.918,
                 m41 = 3.156, m22 = 3.501, m03 = 3.600;
}

// Band-limited square waves (one per frequency, equal level, phases spread), as in the
// metallic cluster of cymbals and bells.
Buffer squareCluster(size_t n, std::initializer_list<double> hz);

Buffer whiteNoise(size_t n, Prng& rng);

// In-place filtering through one section.
void apply(Buffer& b, Biquad f);

// Attack ramp (raised cosine) of attack seconds, then a decay to 1/e in decay seconds.
// With tailLevel > 0 a second, slower decay (tailDecay) carries tailLevel of the level.
struct Envelope {
    double attack = 0.0005;
    double decay = 0.1;
    double tailLevel = 0.0;
    double tailDecay = 0.0;
    double hold = 0.0;
    double at(double t) const;
};
void shape(Buffer& b, const Envelope& e);

// dst[offset + i] += gain * src[i], growing dst when needed.
void mix(Buffer& dst, const Buffer& src, double gain, size_t offset = 0);

// Soft clipping normalised so that full scale stays full scale.
void saturate(Buffer& b, double drive);

// Noise filtered and shaped in one call: the common "snap", "slap" or "breath" component.
Buffer noiseBurst(size_t n, Prng& rng, std::initializer_list<Biquad> filters, const Envelope& e);

// Scales to a peak of 1 (nothing happens for silence).
void normalise(Buffer& b);

// The hand or foot stops the sound: a raised-cosine fade from at to at + over seconds,
// after which the buffer ends in a short silence.
void damp(Buffer& b, double at, double over);

}  // namespace soundgen
