// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Text that comes from a file, made safe to show in a message line.
#pragma once

#include <string>
#include <string_view>

namespace tabulon {

// text between double quotes, blanks and NULs around it trimmed, with every control
// character (C0, DEL and the C1 range of UTF-8), the quote and the backslash escaped
// ("\n", "\t", "\r", "\"", "\\", "\x1b", "\u009b"), so a document can neither start a new
// line nor send a terminal a command through a message.
std::string quotedFromFile(std::string_view text);

}  // namespace tabulon
