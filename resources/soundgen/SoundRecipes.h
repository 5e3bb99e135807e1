// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every sound the generator makes: the 62 instruments, named by key, and the two beat
// clicks. Each recipe draws its noise from a generator seeded by its own name.
#pragma once

#include <string_view>
#include <vector>

#include "Mastering.h"
#include "SynthKit.h"

namespace soundgen {

struct SoundRecipe {
    std::string_view name;
    Buffer (*make)(Prng& rng);
    Level level = {.loudnessLufs = kKitLoudnessLufs};
};

std::vector<SoundRecipe> congaSounds();
std::vector<SoundRecipe> ethnicSounds();
std::vector<SoundRecipe> hihatSounds();
std::vector<SoundRecipe> kickSounds();
std::vector<SoundRecipe> miscSounds();
std::vector<SoundRecipe> snareSounds();
std::vector<SoundRecipe> clickSounds();

// All of the above, instruments first.
std::vector<SoundRecipe> allSoundRecipes();

// The seed of a sound's noise, from its name.
uint64_t seedFor(std::string_view name);

}  // namespace soundgen
