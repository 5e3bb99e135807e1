// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Congas: tuned membranes. A few inharmonic modes of a circular membrane over a pitch that
// glides down as the head relaxes after the stroke, plus the noise of the hand on the
// skin. High, mid and low drums differ in pitch, ring and weight.
#include "SoundRecipes.h"

namespace soundgen {
namespace {

struct CongaStroke {
    double hz;          // settled fundamental
    double glide;       // initial pitch excess
    double ring;        // fundamental decay, seconds
    double bright;      // level of the upper modes
    double slap;        // level of the hand noise
    double slapDecay;   // its decay, seconds
    double length;      // buffer length, seconds
    double dampAt = 0;  // hand mutes the head at this time (0: rings out)
};

Buffer conga(Prng& rng, const CongaStroke& s)
{
    using namespace membrane;
    Buffer out = silence(s.length);
    const Pitch pitch{s.hz, s.glide, 0.025};
    const double r = s.ring;
    const double b = s.bright;
    addModes(out, pitch,
             {{m01, 1.0, r},
              {m01 * 1.006, 0.3, 0.8 * r},  // the split partner of an unevenly tuned head: slow beating
              {m11, 0.55 * b, 0.55 * r},
              {m21, 0.40 * b, 0.40 * r},
              {m02, 0.22 * b, 0.35 * r},
              {m31, 0.25 * b, 0.28 * r},
              {m12, 0.12 * b, 0.22 * r},
              {m41, 0.12 * b, 0.18 * r},
              {m22, 0.06 * b, 0.15 * r}},
             0.8);
    // Palm and fingers on the skin: bright noise and a short low thud.
    mix(out,
        noiseBurst(out.size(), rng, {Biquad::bandpass(2600, 0.7), Biquad::highpass(700, 0.7)},
                   {.attack = 0.0003, .decay = s.slapDecay}),
        s.slap);
    mix(out,
        noiseBurst(out.size(), rng, {Biquad::lowpass(900, 0.7)}, {.attack = 0.0005, .decay = 0.006}),
        0.5 * s.slap);
    if (s.dampAt > 0)
        damp(out, s.dampAt, 0.03);
    return out;
}

// Fingertips near the rim: the upper modes speak more than the fundamental.
Buffer tap(Prng& rng)
{
    using namespace membrane;
    Buffer out = silence(0.2);
    addModes(out, {340, 0.04, 0.015},
             {{m01, 0.35, 0.03}, {m11, 1.0, 0.028}, {m21, 0.8, 0.022}, {m31, 0.5, 0.018},
              {m41, 0.3, 0.014}},
             0.8);
    mix(out,
        noiseBurst(out.size(), rng, {Biquad::bandpass(3500, 0.9)}, {.attack = 0.0003, .decay = 0.003}),
        0.4);
    damp(out, 0.08, 0.03);
    return out;
}
Buffer tup(Prng& rng)
{
    return conga(rng, {.hz = 235, .glide = 0.18, .ring = 0.05, .bright = 0.35, .slap = 0.3,
                       .slapDecay = 0.006, .length = 0.3, .dampAt = 0.14});
}
Buffer high1(Prng& rng)
{
    return conga(rng, {.hz = 352, .glide = 0.06, .ring = 0.10, .bright = 0.55, .slap = 0.35,
                       .slapDecay = 0.005, .length = 0.9});
}
Buffer high2(Prng& rng)
{
    return conga(rng, {.hz = 322, .glide = 0.10, .ring = 0.07, .bright = 1.0, .slap = 0.9,
                       .slapDecay = 0.014, .length = 0.7});
}
Buffer low1(Prng& rng)
{
    // A heel-and-palm bass stroke: short, bright with the hand's slap, muted early.
    return conga(rng, {.hz = 198, .glide = 0.08, .ring = 0.09, .bright = 0.9, .slap = 0.6,
                       .slapDecay = 0.012, .length = 0.6, .dampAt = 0.3});
}
Buffer low2(Prng& rng)
{
    // The open tumba: a dark, long ring that bends down as the big head relaxes.
    return conga(rng, {.hz = 172, .glide = 0.3, .ring = 0.16, .bright = 0.2, .slap = 0.1,
                       .slapDecay = 0.004, .length = 1.4});
}
Buffer mid(Prng& rng)
{
    return conga(rng, {.hz = 262, .glide = 0.07, .ring = 0.12, .bright = 0.5, .slap = 0.3,
                       .slapDecay = 0.005, .length = 1.0});
}

// A knock on the wooden shell: stiff short modes, a click, a little of the head.
Buffer side(Prng& rng)
{
    Buffer out = silence(0.3);
    addModes(out, {640, 0.02, 0.004},
             {{1.0, 1.0, 0.022}, {2.09, 0.6, 0.014}, {3.27, 0.35, 0.009}, {4.8, 0.2, 0.006}}, 0.8);
    addModes(out, {262, 0.05, 0.02}, {{1.0, 0.25, 0.05}, {membrane::m11, 0.1, 0.03}}, 0.8);
    mix(out,
        noiseBurst(out.size(), rng, {Biquad::bandpass(3200, 1.0)}, {.attack = 0.0002, .decay = 0.0025}),
        0.8);
    return out;
}

}  // namespace

std::vector<SoundRecipe> congaSounds()
{
    return {{"CONGTAP1", tap}, {"CONGTUP1", tup},   {"CONGHI1", high1}, {"CONGHI2", high2},
            {"CONGLOW1", low1}, {"CONGLO2", low2}, {"CONGMID1", mid},  {"SIDECONG", side}};
}

}  // namespace soundgen
