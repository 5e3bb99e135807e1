// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A SoundFont's drum kit: a tiny SoundFont of our own making is listed with the keys its
// percussion preset sounds, each key renders to a sample that imports as a file does (a
// sound that never dies away is cut to the limit with a fade), and a damaged SoundFont gives
// one clear message while the other kits are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "DrumKits.h"
#include "KitImport.h"
#include "SoundFixtures.h"
#include "SoundFontKit.h"
#include "SoundFontRender.h"
#include "TempFolder.h"
#include "TinySoundFont.h"
#include "WaveImages.h"
#include "mixcore.h"

namespace {

using namespace tabulon;
using tabulon::testing::TempFolder;

int peakOf(const std::vector<int16_t>& v, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to && i < v.size(); ++i)
        peak = std::max(peak, std::abs(int(v[i])));
    return peak;
}

TEST(TinySoundFont, IsListedWithItsKeysAndEachKeyRendersToASample)
{
    TempFolder root;
    const std::string path = (root.path() / "tiny.SF2").string();
    tabulon::testing::writeBytes(path, tabulon::testing::tinySoundFont("Tiny Font", "CC0 1.0"));

    const DrumKitList list = FindDrumKits({root.path().string()});
    ASSERT_TRUE(list.errors.empty()) << list.errors.front();
    ASSERT_EQ(list.kits.size(), 1u);
    const DrumKit& kit = list.kits[0];
    EXPECT_EQ(kit.name, "Tiny Font");
    EXPECT_EQ(kit.license, "CC0 1.0");
    ASSERT_EQ(kit.instruments.size(), 2u);
    EXPECT_EQ(kit.instruments[0].name, "Bass Drum 1");
    EXPECT_EQ(kit.instruments[1].name, "Acoustic Snare");
    EXPECT_EQ(kit.instruments[1].soundFontKey, 38);
    EXPECT_EQ(kit.instruments[1].soundFontBank, 128);
    EXPECT_EQ(KitInstrumentSource(kit.instruments[1]), path + ", key 38");

    const std::vector<TrimmedImport> sounds = ImportKitInstruments(kit.instruments);
    ASSERT_EQ(sounds.size(), 2u);
    for (const TrimmedImport& s : sounds) {
        ASSERT_EQ(s.result.status, WaveImportStatus::Accepted);
        ASSERT_TRUE(IsCanonicalWave(s.result.image));
        EXPECT_EQ(verify_wavefile(s.result.image.data()), MIXCORE_WAV_OK);
        EXPECT_EQ(s.result.image[22], 1);  // mono
    }
    // The single hit: struck at once, no louder than -0.5 dBFS, ended when it died away.
    EXPECT_FALSE(sounds[0].trimmed);
    const std::vector<int16_t> hit = tabulon::testing::canonicalValues(sounds[0].result.image);
    EXPECT_GT(peakOf(hit, 0, 441), 3000);
    EXPECT_LE(peakOf(hit, 0, hit.size()), 30935);
    EXPECT_LT(hit.size(), size_t(44100));
    // The looped key sounds until the limit and fades out there.
    EXPECT_TRUE(sounds[1].trimmed);
    const std::vector<int16_t> held = tabulon::testing::canonicalValues(sounds[1].result.image);
    EXPECT_EQ(held.size(), size_t(kImportMaxDataBytes / 2));
    EXPECT_GT(peakOf(held, held.size() - 2 * kTrimFadeFrames, held.size() - kTrimFadeFrames), 1000);
    EXPECT_EQ(held.back(), 0);

    // The same rendering, one key at a time, and a key the kit does not sound.
    EXPECT_EQ(ImportKitInstrument(kit.instruments[0]).result.image, sounds[0].result.image);
    EXPECT_EQ(RenderSoundFontKey(path, 128, 0, 40).result.status, WaveImportStatus::NotValid);
    EXPECT_EQ(ReadKitFile(path).kit.instruments.size(), 2u);
}

TEST(DamagedSoundFont, GivesOneMessageAndTheOtherKitsAreKept)
{
    TempFolder root;
    const std::vector<uint8_t> good = tabulon::testing::tinySoundFont();
    tabulon::testing::writeBytes((root.path() / "good.sf2").string(), good);
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    const auto find = [&](const char* id) {
        return size_t(std::search(good.begin(), good.end(), id, id + 4) - good.begin());
    };
    const std::pair<const char*, std::vector<uint8_t>> damaged[] = {
        {"cut", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
        {"cut-short", std::vector<uint8_t>(good.begin(), good.end() - 10)},  // the tables whole, the end not
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        {"melodic", with(find("phdr") + 8 + 22, {0, 0})},        // the preset in bank 0
        {"bad-bag", with(find("phdr") + 8 + 24, {200, 0})},      // its zones beyond the table
        {"bad-instrument", with(find("pgen") + 8 + 2, {9, 0})},  // an instrument it lacks
    };
    for (const auto& [name, bytes] : damaged)
        tabulon::testing::writeBytes((root.path() / (std::string(name) + ".sf2")).string(), bytes);

    const DrumKitList list = FindDrumKits({root.path().string()});
    ASSERT_EQ(list.kits.size(), 1u);
    EXPECT_EQ(list.kits[0].name, "Tiny Font");
    ASSERT_EQ(list.errors.size(), std::size(damaged));
    for (const std::string& e : list.errors) {
        EXPECT_NE(e.find(".sf2 cannot be used: "), std::string::npos) << e;
        EXPECT_EQ(e.find('\n'), std::string::npos) << e;
    }
    EXPECT_NE(ReadKitFile((root.path() / "notes.txt").string()).error.find("not a drum kit"), std::string::npos);
}

// The General MIDI SoundFont Debian installs, when it is there: its drum kit has the 47
// keys every General MIDI player sounds, and a kick renders.
TEST(InstalledSoundFont, OffersTheGeneralMidiKeys)
{
    const std::string path = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "fluid-soundfont-gm is not installed";
    const DrumKitReadResult read = ReadSoundFontKit(path);
    ASSERT_TRUE(read.error.empty()) << read.error;
    std::vector<int> keys;
    for (const KitInstrument& i : read.kit.instruments)
        keys.push_back(i.soundFontKey);
    for (int key = 35; key <= 81; ++key)
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    const TrimmedImport kick = RenderSoundFontKey(path, read.kit.instruments[0].soundFontBank,
                                                  read.kit.instruments[0].soundFontProgram, 36);
    EXPECT_EQ(kick.result.status, WaveImportStatus::Accepted);
}

}  // namespace
