// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The caption of a note in the layer's note list: where it sits and what it repeats over,
// e.g. "Bar: 2    Beat: 3    Tick: 1". A one-bar rhythm leaves the bar part out.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

class clsNoteInfo;

std::string NoteCaption(const clsNoteInfo& note, int16_t bars);

}  // namespace tabulon
