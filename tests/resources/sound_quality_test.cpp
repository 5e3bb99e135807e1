// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a musician needs of each built-in sound, by measurement: a clean technical bar for
// all of them, the character of each family, and siblings that really differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "SoundMeasures.h"
#include "WaveResources.h"

namespace {

using namespace soundcheck;

std::vector<std::string> allSoundNames()
{
    std::vector<std::string> names;
    for (const auto& i : tabulon::builtinInstruments())
        names.emplace_back(i.key);
    names.emplace_back("ACCENT");
    names.emplace_back("REGULAR");
    return names;
}

uint32_t le32(std::span<const uint8_t> b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The longest a sound may ring, by the start of its key (first match wins). Clicks and
// taps sit between ticks; snares and closed hats repeat on every tick in a busy loop and
// turn to mush if they ring on; the rest may ring like the drums they are.
struct LengthCeiling {
    std::string_view keyStart;
    double seconds;
};
constexpr LengthCeiling kLengthCeilings[] = {
    {"ACCENT", 0.150}, {"REGULAR", 0.150}, {"CONGTAP", 0.150}, {"SNRTAP", 0.150},
    {"SNARE", 0.650},  {"CHHAT", 0.450},   {"", 1.55},
};

double lengthCeiling(const std::string& name)
{
    for (const LengthCeiling& c : kLengthCeilings)
        if (name.starts_with(c.keyStart))
            return c.seconds;
    return 0.0;
}

class EverySound : public testing::TestWithParam<std::string> {};

TEST_P(EverySound, IsCanonicalMono16BitWave)
{
    const auto image = tabulon::findWaveResource(GetParam());
    ASSERT_GE(image.size(), 44u);
    const uint32_t dataBytes = le32(image, 40);
    EXPECT_EQ(std::memcmp(image.data(), "RIFF", 4), 0);
    EXPECT_EQ(le32(image, 4), 36 + dataBytes);
    EXPECT_EQ(std::memcmp(image.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(image, 16), 16u);
    EXPECT_EQ(le16(image, 20), 1);      // PCM
    EXPECT_EQ(le16(image, 22), 1);      // mono
    EXPECT_EQ(le32(image, 24), 44100u);
    EXPECT_EQ(le32(image, 28), 88200u);
    EXPECT_EQ(le16(image, 32), 2);
    EXPECT_EQ(le16(image, 34), 16);
    EXPECT_EQ(std::memcmp(image.data() + 36, "data", 4), 0);
    EXPECT_EQ(dataBytes, image.size() - 44);
    EXPECT_LE(dataBytes, 500000u);
}

TEST_P(EverySound, IsCleanLoudAndShapedLikeAStroke)
{
    const std::vector<int16_t> s = samplesOf(GetParam());
    ASSERT_FALSE(s.empty());
    // Instruments are set by loudness (their peaks checked with the kit's balance), the
    // clicks by peak.
    const double peak = peakDbfs(s);
    EXPECT_GE(peak, GetParam() == "ACCENT" || GetParam() == "REGULAR" ? -1.0 : -24.0);
    EXPECT_LE(peak, -0.1);  // also rules out clipped samples
    EXPECT_LT(std::abs(meanOfFullScale(s)), 1e-3);
    EXPECT_LE(firstSampleAbove(s, -40.0), static_cast<size_t>(0.002 * kRate)) << "silent lead-in";

    const size_t tail = static_cast<size_t>(0.005 * kRate);
    ASSERT_GT(s.size(), tail);
    EXPECT_LT(peakDbfs(std::span(s).last(tail)), -60.0) << "does not end in silence";

    const double seconds = static_cast<double>(s.size()) / kRate;
    EXPECT_LE(seconds, lengthCeiling(GetParam())) << "rings too long";
    EXPECT_GE(seconds, 0.040);
}

INSTANTIATE_TEST_SUITE_P(BuiltinSounds, EverySound, testing::ValuesIn(allSoundNames()),
                         [](const auto& info) { return info.param; });

std::vector<std::string> keysWhere(bool (*pick)(const tabulon::Instrument&))
{
    std::vector<std::string> keys;
    for (const auto& i : tabulon::builtinInstruments())
        if (pick(i))
            keys.emplace_back(i.key);
    return keys;
}

double centroid(const std::string& key) { return spectralCentroidHz(samplesOf(key)); }

TEST(SoundFamilies, KicksLiveBelow150Hz)
{
    const auto kicks = keysWhere([](const auto& i) { return i.family == "Kick Drums"; });
    ASSERT_EQ(kicks.size(), 8u);
    for (const auto& k : kicks)
        EXPECT_GT(energyShareBelow(samplesOf(k), 150.0), 0.6) << k;
}

TEST(SoundFamilies, HihatsAreBrighterThanSnaresWhichAreBrighterThanKicks)
{
    auto lowest = [](const std::vector<std::string>& keys) {
        double v = 1e9;
        for (const auto& k : keys)
            v = std::min(v, centroid(k));
        return v;
    };
    auto highest = [](const std::vector<std::string>& keys) {
        double v = 0;
        for (const auto& k : keys)
            v = std::max(v, centroid(k));
        return v;
    };
    const auto hihats = keysWhere([](const auto& i) { return i.family == "Hihats"; });
    const auto snares = keysWhere([](const auto& i) { return i.key.rfind("SNARE", 0) == 0; });
    const auto kicks = keysWhere([](const auto& i) { return i.family == "Kick Drums"; });
    ASSERT_EQ(snares.size(), 6u);
    EXPECT_GT(lowest(hihats), highest(snares));
    EXPECT_GT(lowest(snares), highest(kicks));
}

TEST(SoundFamilies, CongasAreTunedHighAboveMidAboveLow)
{
    auto pitch = [](const char* key) { return fundamentalHz(samplesOf(key), 80.0, 700.0); };
    const double mid = pitch("CONGMID1");
    for (const char* high : {"CONGHI1", "CONGHI2"})
        EXPECT_GT(pitch(high), mid * 1.1) << high;
    for (const char* low : {"CONGLOW1", "CONGLO2"})
        EXPECT_LT(pitch(low), mid / 1.1) << low;
    // The tuning is where it was built: a real drum pitch, not an overtone.
    EXPECT_NEAR(mid, 262.0, 15.0);
}

TEST(SoundFamilies, AccentClickIsBrighterAndLouderThanRegular)
{
    EXPECT_GT(centroid("ACCENT"), centroid("REGULAR") * 1.3);
    EXPECT_GT(peakDbfs(samplesOf("ACCENT")), peakDbfs(samplesOf("REGULAR")) + 0.5);
}

// Within a family no sound is a near-copy of another, even shifted in time.
TEST(SoundFamilies, NoTwoInstrumentsOfAFamilyAreNearCopies)
{
    const auto table = tabulon::builtinInstruments();
    std::vector<CorrelationWindow> sounds;
    for (const auto& i : table)
        sounds.emplace_back(samplesOf(i.key));
    for (size_t a = 0; a < table.size(); ++a)
        for (size_t b = a + 1; b < table.size() && table[b].family == table[a].family; ++b)
            EXPECT_LT(sounds[a].bestLagCorrelation(sounds[b]), 0.9) << table[a].key << " vs " << table[b].key;
}

// Noise-based siblings hardly ever correlate, so they must also differ in what the ear
// follows: brightness or length.
TEST(SoundFamilies, NoisySiblingsDifferInBrightnessOrLength)
{
    auto hatsAndSnares = keysWhere([](const auto& i) {
        return i.family == "Hihats" || i.key.rfind("SNARE", 0) == 0;
    });
    struct Figures {
        std::string key;
        double centroid;
        double decay;
    };
    std::vector<Figures> figures;
    for (const auto& k : hatsAndSnares) {
        const auto s = samplesOf(k);
        figures.push_back({k, spectralCentroidHz(s), decaySeconds(s, 40.0)});
    }
    auto apart = [](double a, double b, double ratio) { return std::max(a, b) >= ratio * std::min(a, b); };
    for (size_t a = 0; a < figures.size(); ++a)
        for (size_t b = a + 1; b < figures.size(); ++b) {
            const Figures& x = figures[a];
            const Figures& y = figures[b];
            if (x.key.substr(0, 3) != y.key.substr(0, 3))
                continue;  // siblings share the start of their key: CHHAT, OHHAT, PEDALHI, SNARE
            EXPECT_TRUE(apart(x.centroid, y.centroid, 1.1) || apart(x.decay, y.decay, 1.2))
                << x.key << " (" << x.centroid << " Hz, " << x.decay << " s) vs " << y.key << " ("
                << y.centroid << " Hz, " << y.decay << " s)";
        }
}

}  // namespace
