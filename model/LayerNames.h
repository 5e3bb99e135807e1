// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The names a user gives layers, as a document can keep them: one line of up to 100
// Western European (Latin-1) characters.
#pragma once

#include <string>
#include <string_view>

namespace tabulon {

inline constexpr int kLayerNameMaxLength = 100;

// The typed name with the blanks around it trimmed, or empty when a document cannot keep
// it; problem then says why in words.
std::string LayerNameFor(std::string_view typed, std::string& problem);

}  // namespace tabulon
