// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MidiDrumKeys.h"

#include <array>
#include <cctype>

namespace tabulon {
namespace {

// Sounds with a key of their own in General MIDI sit on it; the others on the key of the
// nearest sound: muted or slapped hand drums on the muted high conga, small high drums on
// the bongos, deep ones on the low conga, hard wooden or clay ticks on the blocks and
// claves, the swooping blip on the muted cuica, the shaker on the cabasa.
constexpr std::array<MidiDrumKey, 62> kKeys{{
    {"CONGTAP1", 62},  // Mute Hi Conga
    {"CONGTUP1", 62},  // Mute Hi Conga
    {"CONGHI1", 63},   // Open Hi Conga
    {"CONGHI2", 62},   // Mute Hi Conga: a slap
    {"CONGLOW1", 64},  // Low Conga
    {"CONGLO2", 64},   // Low Conga
    {"CONGMID1", 63},  // Open Hi Conga
    {"SIDECONG", 77},  // Low Wood Block: a knock on the shell
    {"BANYMUTE", 64},  // Low Conga
    {"BANYSLAP", 64},  // Low Conga
    {"BATASLAP", 60},  // Hi Bongo
    {"BATATONE", 61},  // Low Bongo
    {"IPUSLAP", 61},   // Low Bongo
    {"IPUTONE", 64},   // Low Conga
    {"TABLMUTE", 60},  // Hi Bongo
    {"TABLOPEN", 63},  // Open Hi Conga
    {"UDUFINGR", 75},  // Claves: a hard clay tick
    {"UDUTONE", 64},   // Low Conga
    {"CHHAT1", 42},    // Closed Hi-Hat
    {"CHHAT2", 42},
    {"CHHAT3", 42},
    {"CHHAT4", 42},
    {"CHHAT5", 42},
    {"CHHAT6", 42},
    {"CHHAT7", 42},
    {"OHHAT1", 46},    // Open Hi-Hat
    {"OHHAT2", 46},
    {"OHHAT4", 46},
    {"PEDALHI1", 44},  // Pedal Hi-Hat
    {"PEDALHI2", 44},
    {"KICK1", 36},     // Bass Drum 1: tight kicks
    {"KICK3", 36},
    {"KICK4", 35},     // Acoustic Bass Drum: long, low kicks
    {"KICK5", 36},
    {"KICK7", 36},
    {"KICK8", 35},
    {"KICK9", 36},
    {"KICK10", 35},
    {"BLOKHEAD", 76},  // Hi Wood Block
    {"CLAP2", 39},     // Hand Clap
    {"COWBELL", 56},   // Cowbell
    {"HIQ", 78},       // Mute Cuica: a blip that swoops down
    {"LOWTOM", 45},    // Low Tom
    {"MARACAS", 70},   // Maracas
    {"MIDTOM", 47},    // Low-Mid Tom
    {"SHAKER", 69},    // Cabasa
    {"TAMBOURI", 54},  // Tambourine
    {"TIMBALHI", 65},  // High Timbale
    {"TIMBALLO", 66},  // Low Timbale
    {"WHISTLE", 72},   // Long Whistle
    {"WOODBLOK", 77},  // Low Wood Block
    {"RIM1", 37},      // Side Stick
    {"RIM2", 37},
    {"SNARE1", 38},    // Acoustic Snare: full, darker snares
    {"SNARE2", 40},    // Electric Snare: bright, cracking snares
    {"SNARE4", 38},
    {"SNARE5", 40},
    {"SNARE6", 40},
    {"SNARE7", 38},
    {"SNRTAP1", 38},   // taps are soft strokes on the snare
    {"SNRTAP2", 40},
    {"SNRTAP3", 38},
}};

bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::span<const MidiDrumKey> midiDrumKeys() { return kKeys; }

const MidiDrumKey* findMidiDrumKey(std::string_view instrument) {
    for (const MidiDrumKey& entry : kKeys)
        if (sameKey(entry.instrument, instrument)) return &entry;
    return nullptr;
}

}  // namespace tabulon
