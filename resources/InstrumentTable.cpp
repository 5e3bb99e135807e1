// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <array>
#include <cctype>

#include "WaveResources.h"

namespace tabulon {
namespace {

// Holds the constant table of built-in instruments and answers two questions from it: the whole
// list in menu order, and the caption belonging to one key. Both functions read the same array, so
// its row order is what callers of builtinInstruments see. The texts are string literals held
// through views, so the returned span and captions stay valid for the life of the program and need
// no copying or freeing.
constexpr std::string_view kCongas = "Conga Drums";
constexpr std::string_view kEthnic = "Ethnic Percussion";
constexpr std::string_view kHihats = "Hihats";
constexpr std::string_view kKicks = "Kick Drums";
constexpr std::string_view kMisc = "Misc. Percussion";
constexpr std::string_view kSnares = "Snare Drums";

// Captions are numbered in menu order and do not always follow the digits of the key.
constexpr std::array<Instrument, 62> kInstruments{{
    {"CONGTAP1", "Conga Tap", kCongas},
    {"CONGTUP1", "Conga Tup", kCongas},
    {"CONGHI1", "High Conga 1", kCongas},
    {"CONGHI2", "High Conga 2", kCongas},
    {"CONGLOW1", "Low Conga 1", kCongas},
    {"CONGLO2", "Low Conga 2", kCongas},
    {"CONGMID1", "Mid Conga", kCongas},
    {"SIDECONG", "Side Conga", kCongas},
    {"BANYMUTE", "Banya Muted", kEthnic},
    {"BANYSLAP", "Banya Slap", kEthnic},
    {"BATASLAP", "Bata Slap", kEthnic},
    {"BATATONE", "Bata Tone", kEthnic},
    {"IPUSLAP", "Ipu Slap", kEthnic},
    {"IPUTONE", "Ipu Tone", kEthnic},
    {"TABLMUTE", "Tabla Muted", kEthnic},
    {"TABLOPEN", "Tabla Open", kEthnic},
    {"UDUFINGR", "Udu Finger", kEthnic},
    {"UDUTONE", "Udu Tone", kEthnic},
    {"CHHAT1", "Closed Hihat 1", kHihats},
    {"CHHAT2", "Closed Hihat 2", kHihats},
    {"CHHAT3", "Closed Hihat 3", kHihats},
    {"CHHAT4", "Closed Hihat 4", kHihats},
    {"CHHAT5", "Closed Hihat 5", kHihats},
    {"CHHAT6", "Closed Hihat 6", kHihats},
    {"CHHAT7", "Closed Hihat 7", kHihats},
    {"OHHAT1", "Open Hihat 1", kHihats},
    {"OHHAT2", "Open Hihat 2", kHihats},
    {"OHHAT4", "Open Hihat 3", kHihats},
    {"PEDALHI1", "Pedal Hihat 1", kHihats},
    {"PEDALHI2", "Pedal Hihat 2", kHihats},
    {"KICK1", "Kick Drum 1", kKicks},
    {"KICK3", "Kick Drum 2", kKicks},
    {"KICK4", "Kick Drum 3", kKicks},
    {"KICK5", "Kick Drum 4", kKicks},
    {"KICK7", "Kick Drum 5", kKicks},
    {"KICK8", "Kick Drum 6", kKicks},
    {"KICK9", "Kick Drum 7", kKicks},
    {"KICK10", "Kick Drum 8", kKicks},
    {"BLOKHEAD", "Block", kMisc},
    {"CLAP2", "Clap", kMisc},
    {"COWBELL", "Cowbell", kMisc},
    {"HIQ", "Hi Q", kMisc},
    {"LOWTOM", "Low Tom", kMisc},
    {"MARACAS", "Maracas", kMisc},
    {"MIDTOM", "Mid Tom", kMisc},
    {"SHAKER", "Shaker", kMisc},
    {"TAMBOURI", "Tambourine", kMisc},
    {"TIMBALHI", "Timbale High", kMisc},
    {"TIMBALLO", "Timbale Low", kMisc},
    {"WHISTLE", "Whistle", kMisc},
    {"WOODBLOK", "Woodblock", kMisc},
    {"RIM1", "Rim 1", kSnares},
    {"RIM2", "Rim 2", kSnares},
    {"SNARE1", "Snare 1", kSnares},
    {"SNARE2", "Snare 2", kSnares},
    {"SNARE4", "Snare 3", kSnares},
    {"SNARE5", "Snare 4", kSnares},
    {"SNARE6", "Snare 5", kSnares},
    {"SNARE7", "Snare 6", kSnares},
    {"SNRTAP1", "Snare Tap 1", kSnares},
    {"SNRTAP2", "Snare Tap 2", kSnares},
    {"SNRTAP3", "Snare Tap 3", kSnares},
}};

}  // namespace

// The span takes its length from the array type. An extra row without a larger count fails to
// compile, while a missing row would leave an entry with empty views at the end.
std::span<const Instrument> builtinInstruments() { return kInstruments; }

// Trims the key, then scans the table in order. For example "kick3  " becomes "kick3", matches the
// row "KICK3" and gives "Kick Drum 2".
std::string_view instrumentCaption(std::string_view key) {
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    // The size test must come first: std::equal is given no end for b and would read past a
    // shorter one.
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // std::toupper is undefined for negative values other than EOF, which a plain
                   // char above 127 can be, hence the casts.
                   return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
               });
    };
    for (const Instrument& instrument : kInstruments)
        if (sameLetters(instrument.key, key)) return instrument.caption;
    // Reached for an unknown key, including one that was empty or nothing but blanks.
    return {};
}

}  // namespace tabulon
