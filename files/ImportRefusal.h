// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the window tells the user when a sound file cannot be imported, in the user's terms.
#pragma once

#include <string>

#include "WaveImport.h"

namespace tabulon {

// The message for a refused import of the file named fileName (without its folder); empty
// for an accepted one.
std::string ImportRefusalText(const WaveImportResult& result, const std::string& fileName);

}  // namespace tabulon
