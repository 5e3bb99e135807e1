// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hihats: a cluster of six detuned square waves at inharmonic ratios gives the metal, a
// band-pass and two high-passes keep only its sizzle, and high-passed noise adds the air.
// Closed hats differ in tuning, brightness, noise share and length; open hats ring long;
// pedal hats are the short "chick" of the cymbals meeting under the foot.
#include "SoundRecipes.h"

namespace soundgen {
namespace {

struct Hat {
    double base;          // lowest square, Hz
    double centre;        // band-pass centre, Hz
    double q;             // band-pass width
    double cut;           // high-pass corner, Hz
    double noise;         // noise share, 0..1
    Envelope env;
    double length;
    double stick = 0.0;   // level of a stick tick
    double chick = 0.0;   // level of the lower "chick" of cymbals meeting
    double closeAt = 0.0; // the foot closes the hat at this time
};

Buffer hat(Prng& rng, const Hat& h)
{
    const size_t n = samplesFor(h.length);
    const double b = h.base;
    Buffer metal = squareCluster(n, {b, b * 1.3420, b * 1.6153, b * 1.9841, b * 2.5275, b * 2.9333});
    apply(metal, Biquad::bandpass(h.centre, h.q));
    apply(metal, Biquad::highpass(h.cut, 0.7));
    apply(metal, Biquad::highpass(h.cut, 0.7));
    Buffer air = whiteNoise(n, rng);
    apply(air, Biquad::highpass(h.cut, 0.7));
    apply(air, Biquad::highpass(h.cut, 0.7));
    apply(air, Biquad::peak(h.centre * 1.2, 0.8, 4.0));
    normalise(metal);
    normalise(air);
    Buffer out(n, 0.0);
    mix(out, metal, 1.0 - h.noise);
    mix(out, air, h.noise);
    shape(out, h.env);
    if (h.stick > 0)
        mix(out, noiseBurst(n, rng, {Biquad::bandpass(3800, 1.2)}, {.attack = 0.0002, .decay = 0.0015}),
            h.stick);
    if (h.chick > 0)
        mix(out,
            noiseBurst(n, rng, {Biquad::bandpass(2800, 1.4), Biquad::highpass(1200, 0.7)},
                       {.attack = 0.001, .decay = 0.008}),
            h.chick);
    if (h.closeAt > 0)
        damp(out, h.closeAt, 0.04);
    return out;
}

Buffer closed1(Prng& rng)
{
    return hat(rng, {.base = 310, .centre = 8500, .q = 1.0, .cut = 6000, .noise = 0.4,
                     .env = {.attack = 0.0003, .decay = 0.035}, .length = 0.3, .stick = 0.15});
}
Buffer closed2(Prng& rng)
{
    return hat(rng, {.base = 255, .centre = 7200, .q = 1.2, .cut = 5200, .noise = 0.3,
                     .env = {.attack = 0.0003, .decay = 0.018}, .length = 0.2, .stick = 0.3});
}
Buffer closed3(Prng& rng)
{
    return hat(rng, {.base = 350, .centre = 9500, .q = 0.9, .cut = 6500, .noise = 0.5,
                     .env = {.attack = 0.0005, .decay = 0.042}, .length = 0.4});
}
Buffer closed4(Prng& rng)
{
    // A thick, dark pair: more metal than air, lower and shorter.
    return hat(rng, {.base = 255, .centre = 5600, .q = 1.4, .cut = 4200, .noise = 0.25,
                     .env = {.attack = 0.0008, .decay = 0.03}, .length = 0.3, .stick = 0.2});
}
Buffer closed5(Prng& rng)
{
    return hat(rng, {.base = 420, .centre = 6500, .q = 1.6, .cut = 5000, .noise = 0.2,
                     .env = {.attack = 0.0003, .decay = 0.008, .tailLevel = 0.3, .tailDecay = 0.06},
                     .length = 0.45});
}
Buffer closed6(Prng& rng)
{
    return hat(rng, {.base = 380, .centre = 11500, .q = 0.8, .cut = 8500, .noise = 0.45,
                     .env = {.attack = 0.0002, .decay = 0.022}, .length = 0.2, .stick = 0.2});
}
Buffer closed7(Prng& rng)
{
    return hat(rng, {.base = 330, .centre = 8200, .q = 1.0, .cut = 6500, .noise = 0.45,
                     .env = {.attack = 0.0005, .decay = 0.02, .tailLevel = 0.45, .tailDecay = 0.065},
                     .length = 0.5});
}
Buffer open1(Prng& rng)
{
    return hat(rng, {.base = 310, .centre = 9000, .q = 1.0, .cut = 7000, .noise = 0.45,
                     .env = {.attack = 0.001, .decay = 0.05, .tailLevel = 0.7, .tailDecay = 0.33},
                     .length = 1.5, .closeAt = 1.4});
}
Buffer open2(Prng& rng)
{
    return hat(rng, {.base = 365, .centre = 10000, .q = 0.8, .cut = 7000, .noise = 0.55,
                     .env = {.attack = 0.001, .decay = 0.03, .tailLevel = 0.6, .tailDecay = 0.22},
                     .length = 1.2, .closeAt = 1.1});
}
// Half open, then the foot closes it.
Buffer open3(Prng& rng)
{
    return hat(rng, {.base = 285, .centre = 8000, .q = 1.1, .cut = 6000, .noise = 0.4,
                     .env = {.attack = 0.001, .decay = 0.04, .tailLevel = 0.6, .tailDecay = 0.2},
                     .length = 0.6, .chick = 0.0, .closeAt = 0.42});
}
Buffer pedal1(Prng& rng)
{
    return hat(rng, {.base = 300, .centre = 8500, .q = 1.0, .cut = 6000, .noise = 0.35,
                     .env = {.attack = 0.002, .decay = 0.02}, .length = 0.2, .chick = 0.25});
}
Buffer pedal2(Prng& rng)
{
    return hat(rng, {.base = 340, .centre = 9500, .q = 0.9, .cut = 6500, .noise = 0.5,
                     .env = {.attack = 0.004, .decay = 0.05}, .length = 0.3, .chick = 0.2,
                     .closeAt = 0.15});
}

}  // namespace

std::vector<SoundRecipe> hihatSounds()
{
    return {{"CHHAT1", closed1}, {"CHHAT2", closed2}, {"CHHAT3", closed3},   {"CHHAT4", closed4},
            {"CHHAT5", closed5}, {"CHHAT6", closed6}, {"CHHAT7", closed7},   {"OHHAT1", open1},
            {"OHHAT2", open2},   {"OHHAT4", open3},   {"PEDALHI1", pedal1}, {"PEDALHI2", pedal2}};
}

}  // namespace soundgen
