// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoundRecipes.h"

namespace soundgen {

// Joins the recipe families into one list, in the order of the array with the clicks last, and
// hashes a sound's name into a repeatable noise seed.
std::vector<SoundRecipe> allSoundRecipes()
{
    std::vector<SoundRecipe> all;
    for (auto family : {congaSounds, ethnicSounds, hihatSounds, kickSounds, miscSounds,
                        snareSounds, clickSounds}) {
        const std::vector<SoundRecipe> some = family();
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

uint64_t seedFor(std::string_view name)
{
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (char c : name) {
        // The cast stops a negative char from sign-extending into the upper bits.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

}  // namespace soundgen
