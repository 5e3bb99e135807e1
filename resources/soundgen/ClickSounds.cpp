// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The beat clicks: short, clean sine pings. The accent is higher, richer and louder.
#include "SoundRecipes.h"

namespace soundgen {
namespace {

Buffer accent(Prng&)
{
    Buffer out = silence(0.14);
    addModes(out, {2000}, {{1.0, 1.0, 0.012}, {2.0, 0.35, 0.008}, {3.0, 0.12, 0.005}}, 1.0);
    return out;
}

Buffer regular(Prng&)
{
    Buffer out = silence(0.14);
    addModes(out, {1200}, {{1.0, 1.0, 0.009}, {2.0, 0.08, 0.005}}, 1.0);
    return out;
}

}  // namespace

std::vector<SoundRecipe> clickSounds()
{
    return {{"ACCENT", accent, {.peakDb = -0.2}}, {"REGULAR", regular, {.peakDb = -0.9}}};
}

}  // namespace soundgen
