// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A SoundFont small enough to write in a test: one short sample (a decaying 200 Hz tone with
// a little noise) and one percussion preset (bank 128, program 0) sounding it on key 36 as
// a single hit and on key 38 looped, so that the key 38 never dies away by itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabulon::testing {

// The whole file. name goes into the INAM chunk, copyright into ICOP.
std::vector<uint8_t> tinySoundFont(const std::string& name = "Tiny Font", const std::string& copyright = "CC0");

}  // namespace tabulon::testing
