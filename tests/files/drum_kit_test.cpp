// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Kits the user has: a tiny kit folder of our own (a drumkit.xml with two instruments, one
// FLAC sample and one WAV too long to import whole) is found and read, its samples import
// as any file does, the long one cut to the limit with a fade; damaged descriptions give
// one clear message each and nothing else changes.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DrumKits.h"
#include "SimpleXml.h"
#include "SoundFixtures.h"
#include "TempFolder.h"
#include "TrimmedImport.h"

namespace {

using namespace tabulon;
using tabulon::testing::TempFolder;

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Two instruments: the kick's loud layer is the FLAC (a quiet layer comes first), the
// ride's only sample is 6 s of mono WAV, more than an imported sound may hold; a third
// names a sample that is not there and is left out.
const char* kKitXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<drumkit_info xmlns="http://www.hydrogen-music.org/drumkit">
 <name>Tiny &amp; Test</name>
 <!-- a comment <name>not this</name> -->
 <license>CC0 &#8212; no rights reserved</license>
 <instrumentList>
  <instrument>
   <id>0</id>
   <name>Kick</name>
   <instrumentComponent>
    <layer><filename>kick-soft.flac</filename><min>0</min><max>0.5</max></layer>
    <layer><filename>kick.flac</filename><min>0.5</min><max>1</max></layer>
   </instrumentComponent>
  </instrument>
  <instrument>
   <id>2</id>
   <name>Missing</name>
   <layer><filename>gone.wav</filename></layer>
  </instrument>
  <instrument>
   <id>1</id>
   <name>Long Ride</name>
   <filename>ride.wav</filename>
  </instrument>
 </instrumentList>
</drumkit_info>
)";

class TinyKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit = root.path() / "tiny";
        writeText(kit / "drumkit.xml", kKitXml);
        writeText(kit / "kick-soft.flac", "");
        tabulon::testing::writeSineFile((kit / "kick.flac").string(), {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 4800, 60.0});
        tabulon::testing::writeSineFile((kit / "ride.wav").string(), {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 6 * 44100, 3000.0});
    }
    TempFolder root;
    std::filesystem::path kit;
};

TEST_F(TinyKit, IsListedWithItsLicenceAndTheFullVelocitySamples)
{
    const DrumKitList list = FindDrumKits({root.path().string(), (root.path() / "missing").string()});
    EXPECT_TRUE(list.errors.empty());
    ASSERT_EQ(list.kits.size(), 1u);
    const DrumKit& k = list.kits[0];
    EXPECT_EQ(k.name, "Tiny & Test");
    EXPECT_EQ(k.license, "CC0 \xE2\x80\x94 no rights reserved");
    ASSERT_EQ(k.instruments.size(), 2u);
    EXPECT_EQ(k.instruments[0].name, "Kick");
    EXPECT_EQ(k.instruments[0].samplePath, (kit / "kick.flac").string());
    EXPECT_EQ(k.instruments[1].name, "Long Ride");
    EXPECT_EQ(k.instruments[1].samplePath, (kit / "ride.wav").string());
}

TEST_F(TinyKit, SamplesImportAsFilesDoAndALongOneIsCutWithAFade)
{
    const TrimmedImport kick = ImportWaveFileTrimmed((kit / "kick.flac").string());
    ASSERT_EQ(kick.result.status, WaveImportStatus::Accepted);
    EXPECT_FALSE(kick.trimmed);
    EXPECT_EQ(kick.result.image, ImportWaveFile((kit / "kick.flac").string()).image);
    EXPECT_EQ(tabulon::testing::canonicalValues(kick.result.image).size(), 4410u);  // 0.1 s at 44100 Hz

    const TrimmedImport ride = ImportWaveFileTrimmed((kit / "ride.wav").string());
    ASSERT_EQ(ImportWaveFile((kit / "ride.wav").string()).status, WaveImportStatus::TooLarge);
    ASSERT_EQ(ride.result.status, WaveImportStatus::Accepted);
    EXPECT_TRUE(ride.trimmed);
    ASSERT_TRUE(IsCanonicalWave(ride.result.image));
    const std::vector<int16_t> v = tabulon::testing::canonicalValues(ride.result.image);
    EXPECT_EQ(v.size(), size_t(kImportMaxDataBytes / 2));
    // Up to the fade the sound is the file's; then it falls to silence.
    const std::vector<int16_t> whole = tabulon::testing::canonicalValues(ImportWaveFile((kit / "ride.wav").string(), 1 << 24).image);
    EXPECT_TRUE(std::equal(v.begin(), v.end() - kTrimFadeFrames, whole.begin()));
    EXPECT_EQ(v.back(), 0);
    int peakInLastMs = 0;
    for (size_t i = v.size() - 44; i < v.size(); ++i)
        peakInLastMs = std::max(peakInLastMs, std::abs(int(v[i])));
    EXPECT_LT(peakInLastMs, 32768 / 8);
    EXPECT_NE(TrimmedImportText("ride.wav", kImportMaxDataBytes, 1).find("5.6 seconds"), std::string::npos);
}

TEST(DrumKitDamage, EachDamagedDescriptionGivesOneMessageAndTheOthersAreKept)
{
    TempFolder root;
    writeText(root.path() / "good" / "drumkit.xml",
              "<drumkit_info><name>Good</name><instrumentList><instrument><name>Snare</name>"
              "<layer><filename>s.wav</filename></layer></instrument></instrumentList></drumkit_info>");
    const std::pair<const char*, std::string> damaged[] = {
        {"cut", "<drumkit_info><name>Cut</name><instrumentList><instrument>"},
        {"mismatched", "<drumkit_info><name>X</drumkit_info>"},
        {"not-a-kit", "<song><name>X</name></song>"},
        {"empty-list", "<drumkit_info><name>Nothing</name><instrumentList/></drumkit_info>"},
        {"binary", std::string("\x00\x01\xff<", 4)},
    };
    writeText(root.path() / "good" / "s.wav", "");
    for (const auto& [folder, text] : damaged)
        writeText(root.path() / folder / "drumkit.xml", text);

    const DrumKitList list = FindDrumKits({root.path().string()});
    ASSERT_EQ(list.kits.size(), 1u);
    EXPECT_EQ(list.kits[0].name, "Good");
    ASSERT_EQ(list.errors.size(), std::size(damaged));
    for (const std::string& e : list.errors) {
        EXPECT_NE(e.find("drumkit.xml cannot be used"), std::string::npos) << e;
        EXPECT_EQ(e.find('\n'), std::string::npos) << e;
    }
}

TEST(DrumKitRoots, TheSystemsThenTheUsersFolders)
{
    EXPECT_EQ(DrumKitRoots("/home/u", ""),
              (std::vector<std::string>{"/usr/share/hydrogen/data/drumkits", "/usr/local/share/hydrogen/data/drumkits",
                                        "/home/u/.hydrogen/data/drumkits", "/home/u/.local/share/hydrogen/data/drumkits"}));
    EXPECT_EQ(DrumKitRoots("/home/u", "/data").back(), "/data/hydrogen/data/drumkits");
}

// Every kit Debian installs reads, when it is there.
TEST(InstalledKits, ReadWithoutErrors)
{
    const DrumKitList list = FindDrumKits({"/usr/share/hydrogen/data/drumkits"});
    EXPECT_TRUE(list.errors.empty()) << list.errors.front();
    for (const DrumKit& k : list.kits)
        for (const KitInstrument& i : k.instruments)
            EXPECT_TRUE(std::filesystem::exists(i.samplePath)) << k.name << ": " << i.samplePath;
}

}  // namespace
