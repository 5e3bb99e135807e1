// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The instrument table and the lookup of the embedded WAV images by name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "SoundMeasures.h"
#include "WaveResources.h"

namespace {

using tabulon::builtinInstruments;
using tabulon::findWaveResource;

// Checks the instrument table's order and texts, then that its keys lead to embedded images. The
// table is walked in order and a new family is opened whenever the name differs from the row
// before, so a family split in two would appear as an extra entry. The same keys, with the two
// click names added, then drive the image lookup.
TEST(InstrumentTable, SixFamiliesInMenuOrderWithUniqueKeys)
{
    const auto table = builtinInstruments();
    ASSERT_EQ(table.size(), 62u);
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"Conga Drums", 8}, {"Ethnic Percussion", 10}, {"Hihats", 12},
        {"Kick Drums", 8},  {"Misc. Percussion", 13},  {"Snare Drums", 11}};
    std::vector<std::pair<std::string, size_t>> families;
    std::set<std::string_view> keys;
    for (const auto& i : table) {
        if (families.empty() || families.back().first != i.family)
            families.push_back({std::string(i.family), 0});
        ++families.back().second;
        EXPECT_TRUE(keys.insert(i.key).second) << i.key;
        EXPECT_FALSE(i.caption.empty()) << i.key;
    }
    EXPECT_EQ(families, expected);
    EXPECT_EQ(table.front().key, "CONGTAP1");
    EXPECT_EQ(table.back().key, "SNRTAP3");
}

TEST(InstrumentTable, CaptionsFollowMenuOrderNotKeyDigits)
{
    const std::map<std::string_view, std::string_view> cases = {
        {"KICK3", "Kick Drum 2"}, {"KICK10", "Kick Drum 8"}, {"OHHAT4", "Open Hihat 3"},
        {"SNARE4", "Snare 3"},    {"SNARE7", "Snare 6"},     {"CONGLO2", "Low Conga 2"},
        {"BLOKHEAD", "Block"},    {"TAMBOURI", "Tambourine"}};
    for (const auto& i : builtinInstruments()) {
        // Only rows listed above are compared; the others are passed over.
        if (auto it = cases.find(i.key); it != cases.end()) {
            EXPECT_EQ(i.caption, it->second) << i.key;
        }
    }
}

TEST(WaveResources, EveryInstrumentAndClickHasItsOwnImage)
{
    std::vector<std::string_view> names{"ACCENT", "REGULAR"};
    for (const auto& i : builtinInstruments())
        names.push_back(i.key);
    // The set holds whole contents, so two names with equal bytes fail even if their images are
    // stored apart.
    std::set<std::vector<uint8_t>> images;
    for (std::string_view name : names) {
        const auto image = findWaveResource(name);
        // A plain PCM WAV header takes 44 bytes, so a longer image has something after it.
        ASSERT_GT(image.size(), 44u) << name;
        EXPECT_TRUE(images.insert({image.begin(), image.end()}).second) << name << " repeats another image";
    }
}

TEST(WaveResources, UnknownNamesFindNothingAndCaseIsIgnored)
{
    // Near misses must fail too: a shortened name, a lengthened one, one with a trailing space,
    // and KICK2 and SNARE3, numbers the table's keys skip.
    for (std::string_view name : {"", "KICK2", "ACCENTS", "ACCEN", "SNARE3", "KICK1 ", "WAVE"})
        EXPECT_TRUE(findWaveResource(name).empty()) << '"' << name << '"';
    EXPECT_EQ(findWaveResource("kick10").data(), findWaveResource("KICK10").data());
    EXPECT_EQ(findWaveResource("Accent").data(), findWaveResource("ACCENT").data());
}

}  // namespace
