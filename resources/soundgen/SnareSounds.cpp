// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Snares: the drum's tone (two membrane modes with a short pitch drop) plus the snappy
// rattle of the wires (high-passed noise), mixed in different proportions and lengths.
// Rims are the stick on the hoop: short woody or metallic modes with a crack. Taps are
// quiet, short strokes.
#include "SoundRecipes.h"

#include <cmath>

namespace soundgen {
namespace {

using namespace membrane;

struct Snare {
    double hz;            // head fundamental
    double toneDecay;
    double tone;          // level of the head
    double wiresLow;      // high-pass corner of the wires, Hz
    double wiresHigh;     // low-pass corner of the wires, Hz
    Envelope wires;
    double wiresLevel;
    double crack;         // stick attack level
    double length;
    double ringHz = 0.0;  // a metallic ring of a rimshot (0: none)
    double dampAt = 0.0;
};

Buffer snare(Prng& rng, const Snare& s)
{
    Buffer out = silence(s.length);
    addModes(out, {s.hz, 0.25, 0.008},
             {{m01, 1.0, s.toneDecay}, {m11, 0.7, 0.7 * s.toneDecay}, {m21, 0.3, 0.5 * s.toneDecay}},
             s.tone);
    // The wires are thrown by the lower head, so their rattle pulses with its motion.
    Buffer head = silence(s.length);
    addModes(head, {s.hz, 0.25, 0.008}, {{m01, 1.0, 1e9}}, 1.0);
    Buffer wires = whiteNoise(out.size(), rng);
    for (size_t i = 0; i < wires.size(); ++i)
        wires[i] *= 0.65 + 0.35 * std::fabs(head[i]);
    for (const Biquad& f : {Biquad::highpass(s.wiresLow, 0.7), Biquad::lowpass(s.wiresHigh, 0.7),
                            Biquad::peak(4500, 1.0, 3.0)})
        apply(wires, f);
    shape(wires, s.wires);
    mix(out, wires, s.wiresLevel);
    mix(out,
        noiseBurst(out.size(), rng, {Biquad::bandpass(3000, 1.2)}, {.attack = 0.0002, .decay = 0.0018}),
        s.crack);
    if (s.ringHz > 0)
        addModes(out, {s.ringHz, 0.0, 0.01}, {{1.0, 1.0, 0.07}, {1.71, 0.6, 0.05}}, 0.15);
    if (s.dampAt > 0)
        damp(out, s.dampAt, 0.03);
    return out;
}

Buffer snare1(Prng& rng)
{
    return snare(rng, {.hz = 190, .toneDecay = 0.055, .tone = 0.8, .wiresLow = 1800, .wiresHigh = 9000,
                       .wires = {.attack = 0.0005, .decay = 0.062}, .wiresLevel = 1.3, .crack = 0.4,
                       .length = 0.6});
}
Buffer snare2(Prng& rng)
{
    return snare(rng, {.hz = 265, .toneDecay = 0.035, .tone = 0.6, .wiresLow = 3000, .wiresHigh = 11000,
                       .wires = {.attack = 0.0003, .decay = 0.045}, .wiresLevel = 1.1, .crack = 0.7,
                       .length = 0.45});
}
Buffer snare3(Prng& rng)
{
    return snare(rng, {.hz = 165, .toneDecay = 0.075, .tone = 0.8, .wiresLow = 1200, .wiresHigh = 7000,
                       .wires = {.attack = 0.001, .decay = 0.08}, .wiresLevel = 1.25, .crack = 0.3,
                       .length = 0.7});
}
Buffer snare4(Prng& rng)
{
    Buffer out = snare(rng, {.hz = 215, .toneDecay = 0.045, .tone = 0.5, .wiresLow = 1500,
                             .wiresHigh = 11000, .wires = {.attack = 0.0003, .decay = 0.07},
                             .wiresLevel = 1.2, .crack = 0.2, .length = 0.7});
    normalise(out);
    saturate(out, 1.8);
    return out;
}
Buffer snare5(Prng& rng)
{
    return snare(rng, {.hz = 200, .toneDecay = 0.055, .tone = 0.8, .wiresLow = 2000, .wiresHigh = 10000,
                       .wires = {.attack = 0.0003, .decay = 0.05}, .wiresLevel = 1.1, .crack = 1.2,
                       .length = 0.6, .ringHz = 930});
}
Buffer snare6(Prng& rng)
{
    return snare(rng, {.hz = 178, .toneDecay = 0.065, .tone = 0.7, .wiresLow = 1400, .wiresHigh = 8000,
                       .wires = {.attack = 0.0006, .decay = 0.05, .tailLevel = 0.35, .tailDecay = 0.1},
                       .wiresLevel = 1.2, .crack = 0.3, .length = 0.8});
}

Buffer tap1(Prng& rng)
{
    return snare(rng, {.hz = 200, .toneDecay = 0.025, .tone = 0.8, .wiresLow = 2000, .wiresHigh = 8000,
                       .wires = {.attack = 0.0005, .decay = 0.03}, .wiresLevel = 0.5, .crack = 0.15,
                       .length = 0.2, .dampAt = 0.1});
}
Buffer tap2(Prng& rng)
{
    return snare(rng, {.hz = 290, .toneDecay = 0.015, .tone = 0.5, .wiresLow = 3500, .wiresHigh = 11000,
                       .wires = {.attack = 0.0003, .decay = 0.025}, .wiresLevel = 0.8, .crack = 0.5,
                       .length = 0.2, .dampAt = 0.09});
}
// Two light bounces of the stick.
Buffer tap3(Prng& rng)
{
    const Snare bounce{.hz = 235, .toneDecay = 0.018, .tone = 0.7, .wiresLow = 2500, .wiresHigh = 9000,
                       .wires = {.attack = 0.0005, .decay = 0.02}, .wiresLevel = 0.6, .crack = 0.2,
                       .length = 0.1};
    Buffer out = snare(rng, bounce);
    mix(out, snare(rng, bounce), 0.55, samplesFor(0.032));
    damp(out, 0.1, 0.03);
    return out;
}

// Stick across the hoop: a woody knock.
Buffer rim1(Prng& rng)
{
    Buffer out = silence(0.25);
    addModes(out, {480, 0.02, 0.003},
             {{1.0, 0.6, 0.03}, {2.4, 1.0, 0.02}, {3.95, 0.6, 0.012}, {6.9, 0.3, 0.006}}, 0.8);
    mix(out, noiseBurst(out.size(), rng, {Biquad::bandpass(2500, 1.2)}, {.attack = 0.0002, .decay = 0.0015}),
        0.6);
    mix(out, noiseBurst(out.size(), rng, {Biquad::highpass(3000, 0.7)}, {.attack = 0.0005, .decay = 0.02}),
        0.1);
    return out;
}

// Stick on the metal rim: a bright ping over a little head.
Buffer rim2(Prng& rng)
{
    Buffer out = silence(0.4);
    addModes(out, {1720, 0.0, 0.01}, {{1.0, 1.0, 0.05}, {1.66, 0.7, 0.04}, {2.53, 0.4, 0.03}}, 0.6);
    addModes(out, {260, 0.2, 0.008}, {{1.0, 0.5, 0.03}, {m11, 0.25, 0.02}}, 0.6);
    mix(out, noiseBurst(out.size(), rng, {Biquad::bandpass(4000, 1.0)}, {.attack = 0.0002, .decay = 0.0015}),
        0.7);
    return out;
}

}  // namespace

std::vector<SoundRecipe> snareSounds()
{
    return {{"RIM1", rim1},       {"RIM2", rim2},       {"SNARE1", snare1},   {"SNARE2", snare2},
            {"SNARE4", snare3},   {"SNARE5", snare4},   {"SNARE6", snare5},   {"SNARE7", snare6},
            {"SNRTAP1", tap1},    {"SNRTAP2", tap2},    {"SNRTAP3", tap3}};
}

}  // namespace soundgen
