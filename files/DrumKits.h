// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sampled drum kits a user already has: folders holding a drumkit.xml (the kit's name,
// licence and instruments, each with its sample files) under the system's and the user's
// drum kit folders. Each instrument offers one sample: the layer played at full velocity.
// Instruments whose sample files are missing are left out.
#pragma once

#include <string>
#include <vector>

namespace tabulon {

struct KitInstrument {
    std::string name;
    std::string samplePath;  // absolute
};

struct DrumKit {
    std::string name;
    std::string license;
    std::string folder;
    std::vector<KitInstrument> instruments;
};

struct DrumKitReadResult {
    DrumKit kit;        // valid when error is empty
    std::string error;  // one sentence for the user, naming the file
};

// Reads folder/drumkit.xml. A kit without instruments, or whose file is not well-formed XML
// or not a kit description, is an error.
DrumKitReadResult ReadDrumKit(const std::string& folder);

// The folders that hold kits, one kit per sub-folder: the system's, then the user's
// (~/.hydrogen/data/drumkits and the data folder's hydrogen/data/drumkits; xdgDataHome
// empty means ~/.local/share).
std::vector<std::string> DrumKitRoots(const std::string& home, const std::string& xdgDataHome);

struct DrumKitList {
    std::vector<DrumKit> kits;        // by name
    std::vector<std::string> errors;  // one per damaged kit
};

// Every kit under the given roots, damaged ones reported and left out.
DrumKitList FindDrumKits(const std::vector<std::string>& roots);

}  // namespace tabulon
