// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The channel messages of a Standard MIDI File as the MIDI export writes it, each at its
// place in beats, for players that send the loop's notes live: the same notes, keys,
// velocities, pans and feel as the exported file, from the same code.
#pragma once

#include <cstdint>
#include <vector>

#include "mixcore.h"

namespace tabulon {

// Every channel message of every track, in time order (track order at equal times, each
// track's own order kept). Throws std::runtime_error for a file it cannot read.
std::vector<mixcore_midi_event> loopMidiMessages(const std::vector<uint8_t>& file);

}  // namespace tabulon
