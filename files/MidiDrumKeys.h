// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The General MIDI percussion key (channel 10) that stands for each built-in instrument in
// a MIDI export: the key a drummer would pick for that sound from the 47 keys every General
// MIDI player has (35..81). The README shows the table.
#pragma once

#include <span>
#include <string_view>

namespace tabulon {

struct MidiDrumKey {
    std::string_view instrument;  // instrument key, e.g. "KICK3"
    int note;                     // General MIDI percussion key, e.g. 36 (Bass Drum 1)
};

// One entry per built-in instrument, in menu order.
std::span<const MidiDrumKey> midiDrumKeys();

// The entry of a built-in instrument (letter case ignored); null for an unknown key.
const MidiDrumKey* findMidiDrumKey(std::string_view instrument);

}  // namespace tabulon
