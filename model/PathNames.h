// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Path helpers over texts whose folders are separated by backslashes or slashes.
#pragma once

#include <string>
#include <string_view>

namespace tabulon {

// The part after the last separator among the characters before the last one; the whole
// text if there is none (C:\a\b.wav: b.wav).
std::string FileNameOf(std::string_view path);
// The text up to and including that separator; empty if there is none (C:\a\).
std::string FolderOf(std::string_view path);
// FileNameOf up to its first dot; the whole file name if it has no dot.
std::string BaseNameOf(std::string_view path);

}  // namespace tabulon
