// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Small percussion. Blocks and the woodblock are a few stiff, short modes; the clap is
// several noise bursts and a short tail; the cowbell two detuned squares through a
// band-pass; toms and timbales are membranes (timbales with a ringing metal shell);
// maracas and shaker are showers of bead impacts; the tambourine's jingles are metallic
// partials struck one after another; the whistle a sine with a fast pea trill.
#include "SoundRecipes.h"

#include <cmath>

#include "DetMath.h"

namespace soundgen {
namespace {

using namespace membrane;

Buffer tick(size_t n, Prng& rng, double hz, double decay)
{
    return noiseBurst(n, rng, {Biquad::bandpass(hz, 1.0)}, {.attack = 0.0002, .decay = decay});
}

Buffer block(Prng& rng)
{
    Buffer out = silence(0.2);
    addModes(out, {1080, 0.02, 0.003}, {{1.0, 1.0, 0.03}, {2.76, 0.45, 0.014}, {5.4, 0.2, 0.007}}, 0.8);
    mix(out, tick(out.size(), rng, 4200, 0.0015), 0.5);
    return out;
}

Buffer woodblock(Prng& rng)
{
    Buffer out = silence(0.25);
    addModes(out, {1500, 0.03, 0.004}, {{1.0, 1.0, 0.036}, {2.32, 0.45, 0.02}, {3.84, 0.25, 0.01}}, 0.8);
    mix(out, tick(out.size(), rng, 3500, 0.002), 0.45);
    return out;
}

// Hands meeting a few times within 30 ms, then the room.
Buffer clap(Prng& rng)
{
    Buffer out = silence(0.35);
    const double starts[] = {0.0, 0.0095, 0.0185, 0.029};
    const double levels[] = {0.75, 0.85, 0.7, 1.0};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        Buffer burst = noiseBurst(samplesFor(last ? 0.3 : 0.03), rng,
                                  {Biquad::bandpass(1150, 1.1), Biquad::highpass(650, 0.7)},
                                  {.attack = 0.0003, .decay = last ? 0.006 : 0.004});
        mix(out, burst, levels[i], samplesFor(starts[i]));
    }
    mix(out,
        noiseBurst(samplesFor(0.3), rng, {Biquad::bandpass(1050, 0.7)},
                   {.attack = 0.002, .decay = 0.042}),
        0.35, samplesFor(0.029));
    return out;
}

Buffer cowbell(Prng& rng)
{
    Buffer out = squareCluster(samplesFor(0.7), {540, 800});
    apply(out, Biquad::bandpass(900, 1.3));
    apply(out, Biquad::highpass(350, 0.7));
    shape(out, {.attack = 0.0003, .decay = 0.012, .tailLevel = 0.45, .tailDecay = 0.13});
    normalise(out);
    mix(out, tick(out.size(), rng, 3000, 0.0015), 0.25);
    return out;
}

// A bright blip that swoops down.
Buffer hiQ(Prng& rng)
{
    Buffer out = silence(0.15);
    addModes(out, {1350, 1.8, 0.01}, {{1.0, 1.0, 0.03}, {2.0, 0.15, 0.015}}, 1.0);
    mix(out, tick(out.size(), rng, 6000, 0.001), 0.25);
    damp(out, 0.11, 0.03);
    return out;
}

Buffer tom(Prng& rng, double hz, double ring, double length)
{
    Buffer out = silence(length);
    addModes(out, {hz, 0.2, 0.04},
             {{m01, 1.0, ring}, {m01 * 1.005, 0.3, 0.8 * ring}, {m11, 0.4, 0.5 * ring}, {m21, 0.25, 0.35 * ring}, {m02, 0.15, 0.3 * ring},
              {m31, 0.1, 0.2 * ring}},
             0.8);
    mix(out, tick(out.size(), rng, 3000, 0.004), 0.3);
    mix(out, noiseBurst(out.size(), rng, {Biquad::lowpass(500, 0.7)}, {.attack = 0.0005, .decay = 0.012}),
        0.3);
    damp(out, length - 0.3, 0.3);
    return out;
}

Buffer lowTom(Prng& rng) { return tom(rng, 98, 0.22, 1.2); }
// The stick's crack and a deep body that rings long: a tom, not a hand drum.
Buffer midTom(Prng& rng)
{
    Buffer out = tom(rng, 140, 0.3, 1.4);
    mix(out, tick(out.size(), rng, 2200, 0.006), 0.45);
    return out;
}

// Beads hitting the shell: sparse impulses whose rate and strength follow the shake,
// through the resonance of the body.
Buffer beads(Prng& rng, double length, const Envelope& rate, double peakRate, double hz, double q,
             double cut)
{
    const size_t n = samplesFor(length);
    Buffer out(n, 0.0);
    out[1] = 1.0;  // the first bead strikes as the hand starts moving, from silence
    for (size_t i = 2; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double activity = rate.at(t);
        if (rng.unit() < activity * peakRate / kRate)
            out[i] = rng.bipolar() * std::sqrt(activity);
    }
    apply(out, Biquad::bandpass(hz, q));
    apply(out, Biquad::highpass(cut, 0.7));
    apply(out, Biquad::highpass(cut, 0.7));
    return out;
}

Buffer maracas(Prng& rng)
{
    return beads(rng, 0.2, {.attack = 0.006, .decay = 0.025, .hold = 0.01}, 9000, 8500, 1.0, 4000);
}

Buffer shaker(Prng& rng)
{
    // The beads slide along the egg, then strike its far end together.
    Buffer out = beads(rng, 0.2, {.attack = 0.015, .decay = 0.02, .hold = 0.01}, 14000, 7500, 0.8, 3000);
    mix(out, beads(rng, 0.17, {.attack = 0.002, .decay = 0.022}, 30000, 8000, 1.0, 3500), 1.6,
        samplesFor(0.03));
    return out;
}

// Jingle pairs clashing: each clash is a burst of noise through the broad resonance of
// the thin metal, many of them in quick succession, then the rattle settles; and the head.
Buffer tambourine(Prng& rng)
{
    const size_t n = samplesFor(0.45);
    Buffer out(n, 0.0);
    for (int j = 0; j < 16; ++j) {
        const double start = rng.range(0.0, 0.035);
        const double f = rng.range(5500, 11000);
        const double ring = rng.range(0.035, 0.06);
        mix(out,
            noiseBurst(n - samplesFor(start), rng, {Biquad::bandpass(f, 24.0), Biquad::highpass(3000, 0.7)},
                       {.attack = 0.0003, .decay = ring}),
            1.0, samplesFor(start));
    }
    addModes(out, {280, 0.1, 0.01}, {{1.0, 0.06, 0.03}, {m11, 0.03, 0.02}}, 1.0);
    damp(out, 0.3, 0.1);
    return out;
}

Buffer timbale(Prng& rng, double hz, double shellHz)
{
    Buffer out = silence(1.0);
    addModes(out, {hz, 0.05, 0.01},
             {{m01, 1.0, 0.13}, {m01 * 1.004, 0.3, 0.11}, {m11, 0.6, 0.1}, {m21, 0.45, 0.08}, {m02, 0.3, 0.07}, {m31, 0.3, 0.06}},
             0.6);
    addModes(out, {shellHz, 0.0, 0.01}, {{1.0, 0.2, 0.3}, {1.48, 0.14, 0.25}, {2.05, 0.09, 0.2}}, 0.6);
    mix(out, tick(out.size(), rng, 3500, 0.004), 0.7);
    damp(out, 0.75, 0.25);
    return out;
}

Buffer timbaleHigh(Prng& rng) { return timbale(rng, 520, 2300); }
Buffer timbaleLow(Prng& rng) { return timbale(rng, 370, 1900); }

// A pea whistle: the pea chops the air at about 28 Hz, shaking pitch and level.
Buffer whistle(Prng& rng)
{
    const double length = 0.26;
    const size_t n = samplesFor(length);
    Buffer out(n, 0.0);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double trill = sinTurns(28.0 * t);
        const double rise = 1.0 - 0.05 * expDet(-t / 0.02);
        const double hz = 2650.0 * rise * (1.0 + 0.03 * trill);
        out[i] = (1.0 - 0.3 * (0.5 + 0.5 * trill)) *
                 (sinTurns(phase) + 0.06 * sinTurns(2.0 * phase));
        phase += hz / kRate;
        phase -= std::floor(phase);
    }
    mix(out, noiseBurst(n, rng, {Biquad::bandpass(2650, 4.0)}, {.attack = 0.0, .decay = 1e9}), 0.6);
    // A short blast: the breath holds, then stops.
    shape(out, {.attack = 0.012, .decay = 0.022, .hold = 0.065});
    return out;
}

}  // namespace

std::vector<SoundRecipe> miscSounds()
{
    return {{"BLOKHEAD", block},   {"CLAP2", clap},         {"COWBELL", cowbell},
            {"HIQ", hiQ},          {"LOWTOM", lowTom},      {"MARACAS", maracas},
            {"MIDTOM", midTom},    {"SHAKER", shaker},      {"TAMBOURI", tambourine},
            {"TIMBALHI", timbaleHigh}, {"TIMBALLO", timbaleLow}, {"WHISTLE", whistle},
            {"WOODBLOK", woodblock}};
}

}  // namespace soundgen
