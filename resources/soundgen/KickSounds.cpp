// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Kick drums: a sine whose pitch drops fast from a knock to its low body, an amplitude
// envelope that sets the length, a click for the beater, and saturation for weight. The
// eight differ in body pitch, drop, length, click and drive, from tight to long and boomy.
#include "SoundRecipes.h"

namespace soundgen {
namespace {

struct Kick {
    double hz;            // settled body pitch
    double drop;          // the pitch starts (1 + drop) times higher
    double dropTime;      // time constant of the drop, seconds
    Envelope body;
    double click;         // level of the beater click
    double clickHz;       // its colour
    double drive;         // saturation, 1 is gentle
    double length;
    double thump = 0.0;   // level of membrane overtones (an acoustic drum)
    double dampAt = 0.0;
};

Buffer kick(Prng& rng, const Kick& k)
{
    Buffer out = silence(k.length);
    const Pitch pitch{k.hz, k.drop, k.dropTime};
    addModes(out, pitch, {{1.0, 1.0, 1e9}}, 1.0);
    if (k.thump > 0) {
        using namespace membrane;
        addModes(out, {k.hz, 0.3, 0.01}, {{m11, 0.5, 0.04}, {m21, 0.3, 0.03}, {m02, 0.2, 0.02}},
                 k.thump);
    }
    shape(out, k.body);
    mix(out,
        noiseBurst(out.size(), rng, {Biquad::bandpass(k.clickHz, 0.9)},
                   {.attack = 0.0002, .decay = 0.0025}),
        k.click);
    saturate(out, k.drive);
    if (k.dampAt > 0)
        damp(out, k.dampAt, 0.3);
    return out;
}

Buffer kick1(Prng& rng)
{
    return kick(rng, {.hz = 62, .drop = 1.9, .dropTime = 0.012,
                      .body = {.attack = 0.0004, .decay = 0.045, .hold = 0.02}, .click = 0.55,
                      .clickHz = 4000, .drive = 1.2, .length = 0.5});
}
Buffer kick2(Prng& rng)
{
    return kick(rng, {.hz = 55, .drop = 2.2, .dropTime = 0.02,
                      .body = {.attack = 0.0004, .decay = 0.065, .hold = 0.01}, .click = 0.35,
                      .clickHz = 3000, .drive = 1.3, .length = 0.7});
}
Buffer kick3(Prng& rng)
{
    return kick(rng, {.hz = 51, .drop = 1.4, .dropTime = 0.04,
                      .body = {.attack = 0.0006, .decay = 0.085, .hold = 0.005}, .click = 0.3,
                      .clickHz = 2500, .drive = 1.0, .length = 0.9, .dampAt = 0.55});
}
Buffer kick4(Prng& rng)
{
    Buffer out = kick(rng, {.hz = 68, .drop = 0.5, .dropTime = 0.015,
                            .body = {.attack = 0.0004, .decay = 0.07, .hold = 0.01}, .click = 0.3,
                            .clickHz = 2200, .drive = 1.3, .length = 0.8, .thump = 0.35});
    mix(out, noiseBurst(out.size(), rng, {Biquad::lowpass(300, 0.7)}, {.attack = 0.001, .decay = 0.02}),
        0.35);
    return out;
}
Buffer kick5(Prng& rng)
{
    return kick(rng, {.hz = 52, .drop = 4.0, .dropTime = 0.018,
                      .body = {.attack = 0.0004, .decay = 0.07, .hold = 0.005}, .click = 0.4,
                      .clickHz = 3500, .drive = 1.4, .length = 0.9, .dampAt = 0.55});
}
Buffer kick6(Prng& rng)
{
    return kick(rng, {.hz = 52, .drop = 0.6, .dropTime = 0.03,
                      .body = {.attack = 0.002, .decay = 0.09, .hold = 0.005}, .click = 0.35,
                      .clickHz = 1800, .drive = 1.2, .length = 0.9, .thump = 0.6,
                      .dampAt = 0.55});
}
Buffer kick7(Prng& rng)
{
    return kick(rng, {.hz = 82, .drop = 1.8, .dropTime = 0.01,
                      .body = {.attack = 0.0003, .decay = 0.04, .hold = 0.01}, .click = 0.6,
                      .clickHz = 5000, .drive = 1.5, .length = 0.5});
}
Buffer kick8(Prng& rng)
{
    return kick(rng, {.hz = 42, .drop = 3.5, .dropTime = 0.06,
                      .body = {.attack = 0.0005, .decay = 0.08, .hold = 0.0}, .click = 0.4,
                      .clickHz = 3000, .drive = 1.2, .length = 0.9, .dampAt = 0.55});
}

}  // namespace

std::vector<SoundRecipe> kickSounds()
{
    return {{"KICK1", kick1}, {"KICK3", kick2}, {"KICK4", kick3}, {"KICK5", kick4},
            {"KICK7", kick5}, {"KICK8", kick6}, {"KICK9", kick7}, {"KICK10", kick8}};
}

}  // namespace soundgen
