// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LayerNames.h"

#include "RhythmFile.h"

namespace tabulon {

// Trims the typed name and tests its Latin-1 form, yet returns the name in UTF-8. The first
// failing test sets problem, and control characters are looked for only once the others pass.
std::string LayerNameFor(std::string_view typed, std::string& problem) {
    problem.clear();
    // Only spaces are trimmed; a tab at either end stays and is refused below.
    const size_t first = typed.find_first_not_of(' ');
    const std::string name =
        first == std::string_view::npos ? std::string() : std::string(typed.substr(first, typed.find_last_not_of(' ') - first + 1));
    // Length is counted in this form: 100 "é" pass, though they take 200 bytes in UTF-8.
    const std::string stored = utf8ToLatin1(name);
    if (name.empty())
        problem = "A layer needs a name.";
    else if (latin1ToUtf8(stored) != name)
        problem = "A layer's name can only hold Western European letters, digits and signs.";
    else if (stored.size() > size_t(kLayerNameMaxLength))
        problem = "A layer's name can be at most " + std::to_string(kLayerNameMaxLength) + " characters long.";
    else
        for (unsigned char c : stored)
            if (c < 0x20 || (c >= 0x7F && c < 0xA0)) problem = "A layer's name is one line of visible characters.";
    return problem.empty() ? name : std::string();
}

}  // namespace tabulon
