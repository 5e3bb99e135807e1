// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A kit's instruments as sounds for layers: a sample file imported as the user's own files
// are, a SoundFont's key rendered to a sample; either cut to the import limit with a fade
// when it lasts longer.
#pragma once

#include <string>
#include <vector>

#include "DrumKits.h"
#include "TrimmedImport.h"

namespace tabulon {

// The kit in a file the user points at: a drumkit.xml (the kit is its folder) or a SoundFont.
DrumKitReadResult ReadKitFile(const std::string& path);

// The sound of one instrument.
TrimmedImport ImportKitInstrument(const KitInstrument& instrument, int32_t maxDataBytes = kImportMaxDataBytes);

// The sounds of several instruments, in order; a SoundFont is loaded once for all its keys.
std::vector<TrimmedImport> ImportKitInstruments(const std::vector<KitInstrument>& instruments,
                                                int32_t maxDataBytes = kImportMaxDataBytes);

// Why an instrument's sound was refused, for the user (empty when it was accepted); caption
// names the instrument as the menu does.
std::string KitRefusalText(const KitInstrument& instrument, const WaveImportResult& result, const std::string& caption);

// Where a layer's sound came from, for its tooltip and its document: the sample file, or
// the SoundFont and the key.
std::string KitInstrumentSource(const KitInstrument& instrument);

}  // namespace tabulon
