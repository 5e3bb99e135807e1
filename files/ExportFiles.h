// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Files the program hands to other programs (a loop dragged into a sequencer): their names,
// the folder they go to, and writing them so that no file already there is ever replaced.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tabulon {

class LoopInfo;
class clsSongStructure;

// name as a file name every common file system takes: characters that some system refuses
// (/ \ : * ? " < > | and control characters) and broken UTF-8 become "_", blanks and dots
// at the ends go, reserved device names (CON, NUL, COM1...) get a "_" before them, and a
// name longer than 180 bytes is cut at a character boundary. An empty result is "_".
std::string safeFileName(std::string_view name);

// "Title 120 BPM 2 bars" for a rhythm of that title, tempo and bars, with passes passes of
// the loop ("Untitled" without a title; "1 bar" for one). Not yet made safe.
std::string loopExportName(const LoopInfo& info, const clsSongStructure& song, int passes = 1);

// Where exported files go: $XDG_DATA_HOME/tabulon/exports, or ~/.local/share/tabulon/exports
// when the variable is unset, empty or not an absolute path.
std::string exportsFolder();

// Writes bytes into folder (made when missing) as fileName (already safe, with its
// extension). A file of that name with other contents is kept: the name gets " (2)",
// " (3)"... before its extension until it is free or names a file with these very bytes,
// which is then used as it is. The file appears complete or not at all. Returns its path.
// Throws std::runtime_error "cannot write PATH: reason" naming the file it tried.
std::string writeExportFile(const std::string& folder, const std::string& fileName,
                            std::span<const uint8_t> bytes);

}  // namespace tabulon
