// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hand drums from around the world. Banya and bata are membranes like the congas (the
// banya's open stroke bends upward under the wrist); the ipu is a gourd, so an air
// resonance and a few shell modes; the tabla's loaded head rings in harmonic overtones;
// the udu is a clay pot whose side hole gives a hollow, rising "bloop".
#include "SoundRecipes.h"

namespace soundgen {
namespace {

using namespace membrane;

Buffer handNoise(size_t n, Prng& rng, double hz, double decay)
{
    return noiseBurst(n, rng, {Biquad::bandpass(hz, 0.8), Biquad::highpass(400, 0.7)},
                      {.attack = 0.0003, .decay = decay});
}

Buffer banyaMuted(Prng& rng)
{
    Buffer out = silence(0.25);
    addModes(out, {92, 0.35, 0.012},
             {{m01, 1.0, 0.05}, {m11, 0.35, 0.03}, {m21, 0.2, 0.02}, {m02, 0.1, 0.015}}, 1.0);
    mix(out, noiseBurst(out.size(), rng, {Biquad::lowpass(1300, 0.8)}, {.attack = 0.0004, .decay = 0.015}),
        0.6);
    mix(out, handNoise(out.size(), rng, 1800, 0.004), 0.25);
    damp(out, 0.11, 0.04);
    return out;
}

// The open bass stroke slapped with the flat fingers: a booming head that sinks in pitch.
Buffer banyaSlap(Prng& rng)
{
    Buffer out = silence(1.3);
    const Pitch bend{142, 0.3, 0.06};
    addModes(out, bend,
             {{m01, 1.0, 0.22}, {m11, 0.35, 0.08}, {m21, 0.3, 0.05}, {m02, 0.15, 0.04}, {m31, 0.12, 0.03}},
             0.8);
    mix(out, handNoise(out.size(), rng, 1500, 0.012), 0.9);
    mix(out, noiseBurst(out.size(), rng, {Biquad::lowpass(600, 0.7)}, {.attack = 0.0005, .decay = 0.01}),
        0.5);
    damp(out, 1.0, 0.25);
    return out;
}

Buffer bataSlap(Prng& rng)
{
    Buffer out = silence(0.35);
    addModes(out, {430, 0.12, 0.01},
             {{m01, 0.7, 0.04}, {m11, 0.6, 0.03}, {m21, 0.5, 0.025}, {m31, 0.35, 0.02},
              {m41, 0.25, 0.015}, {m22, 0.2, 0.012}},
             0.7);
    mix(out, handNoise(out.size(), rng, 2400, 0.022), 1.0);
    mix(out, noiseBurst(out.size(), rng, {Biquad::bandpass(5200, 1.2)}, {.attack = 0.0002, .decay = 0.006}),
        0.4);
    return out;
}

Buffer bataTone(Prng& rng)
{
    // The open tone of the big head, with the small head on the other end answering at
    // its own higher pitch: the hourglass drum's double voice.
    Buffer out = silence(0.6);
    addModes(out, {212, 0.1, 0.02},
             {{m01, 1.0, 0.07}, {m11, 0.8, 0.05}, {m21, 0.7, 0.04}, {m02, 0.3, 0.03},
              {m31, 0.45, 0.03}, {m12, 0.2, 0.025}},
             0.8);
    addModes(out, {352, 0.05, 0.02}, {{m01, 0.45, 0.05}, {m11, 0.25, 0.03}}, 0.8);
    mix(out, handNoise(out.size(), rng, 2000, 0.012), 0.7);
    return out;
}

// The palm on the gourd's side: hollow air resonance plus the dry shell.
Buffer ipuSlap(Prng& rng)
{
    Buffer out = silence(0.4);
    addModes(out, {188, 0.08, 0.015}, {{1.0, 1.0, 0.055}, {2.03, 0.12, 0.03}}, 0.8);
    addModes(out, {610, 0.0, 0.01}, {{1.0, 0.5, 0.025}, {1.93, 0.35, 0.018}, {2.97, 0.2, 0.012}}, 0.8);
    mix(out, handNoise(out.size(), rng, 1600, 0.014), 0.8);
    return out;
}

// The gourd set down on its pad: a deep air thump.
Buffer ipuTone(Prng& rng)
{
    Buffer out = silence(0.8);
    addModes(out, {84, 0.3, 0.02}, {{1.0, 1.0, 0.10}, {2.02, 0.15, 0.05}, {3.1, 0.05, 0.03}}, 1.0);
    addModes(out, {430, 0.0, 0.01}, {{1.0, 0.2, 0.03}, {1.9, 0.12, 0.02}}, 1.0);
    mix(out, noiseBurst(out.size(), rng, {Biquad::lowpass(350, 0.7)}, {.attack = 0.001, .decay = 0.02}),
        0.9);
    return out;
}

Buffer tablaMuted(Prng& rng)
{
    Buffer out = silence(0.2);
    addModes(out, {520, 0.04, 0.006},
             {{1.0, 0.7, 0.03}, {2.0, 0.5, 0.022}, {3.0, 0.3, 0.014}, {m11, 0.3, 0.01}}, 0.8);
    mix(out, noiseBurst(out.size(), rng, {Biquad::bandpass(3500, 1.0)}, {.attack = 0.0004, .decay = 0.006}),
        0.3);
    mix(out, noiseBurst(out.size(), rng, {Biquad::lowpass(800, 0.7)}, {.attack = 0.0006, .decay = 0.012}),
        0.4);
    damp(out, 0.1, 0.03);
    return out;
}

// The finger leaves the loaded head free to ring in near-harmonic overtones.
Buffer tablaOpen(Prng& rng)
{
    Buffer out = silence(0.9);
    const Pitch pitch{294, 0.015, 0.02};
    addModes(out, pitch,
             {{1.0, 0.45, 0.14}, {2.0, 1.0, 0.16}, {3.0, 0.75, 0.12}, {4.0, 0.45, 0.1},
              {5.0, 0.3, 0.08}, {6.0, 0.12, 0.06}},
             0.5);
    addModes(out, pitch, {{m11, 0.3, 0.015}, {m21, 0.25, 0.012}, {3.6, 0.2, 0.01}}, 0.5);
    mix(out, noiseBurst(out.size(), rng, {Biquad::bandpass(4000, 1.0)}, {.attack = 0.0002, .decay = 0.003}),
        0.35);
    damp(out, 0.6, 0.2);
    return out;
}

// A fingertip on the clay: a hard ceramic tick with a faint hollow answer.
Buffer uduFinger(Prng& rng)
{
    Buffer out = silence(0.2);
    addModes(out, {930, 0.0, 0.01},
             {{1.0, 0.8, 0.03}, {1.77, 0.6, 0.02}, {2.66, 0.4, 0.012}, {3.98, 0.25, 0.008}}, 0.8);
    addModes(out, {150, 0.1, 0.02}, {{1.0, 0.35, 0.05}}, 0.8);
    mix(out, noiseBurst(out.size(), rng, {Biquad::bandpass(4500, 1.2)}, {.attack = 0.0002, .decay = 0.002}),
        0.5);
    damp(out, 0.11, 0.03);
    return out;
}

// The palm over the side hole pumps the air inside: a low tone that rises as it speaks.
Buffer uduTone(Prng& rng)
{
    Buffer out = silence(1.0);
    const Pitch bloop{170, -0.35, 0.045};
    addModes(out, bloop, {{1.0, 1.0, 0.15}, {2.0, 0.4, 0.08}, {3.0, 0.2, 0.05}}, 1.0);
    // The clay answers the pumped air.
    addModes(out, {620, 0.0, 0.01}, {{1.0, 0.25, 0.04}, {1.71, 0.15, 0.025}}, 1.0);
    Buffer air = noiseBurst(out.size(), rng, {Biquad::lowpass(600, 0.7)},
                            {.attack = 0.004, .decay = 0.03});
    mix(out, air, 0.4);
    mix(out, handNoise(out.size(), rng, 1200, 0.008), 0.5);
    damp(out, 0.8, 0.2);
    return out;
}

}  // namespace

std::vector<SoundRecipe> ethnicSounds()
{
    return {{"BANYMUTE", banyaMuted}, {"BANYSLAP", banyaSlap}, {"BATASLAP", bataSlap},
            {"BATATONE", bataTone},   {"IPUSLAP", ipuSlap},    {"IPUTONE", ipuTone},
            {"TABLMUTE", tablaMuted}, {"TABLOPEN", tablaOpen}, {"UDUFINGR", uduFinger},
            {"UDUTONE", uduTone}};
}

}  // namespace soundgen
