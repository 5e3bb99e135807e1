// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The built-ins held against sampled kits. The bounds are the range that real instruments
// of the same kind span on the same measures (hits of the Hydrogen drum kits and the
// General MIDI SoundFont packaged by Debian), widened by x1.25 on decay, a quarter octave
// on centroid and 2 dB on peak-to-loudness; and the level of the kit as a drummer's kit
// balances it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Mastering.h"
#include "SoundMeasures.h"
#include "WaveResources.h"

namespace {

using namespace soundcheck;

constexpr double kQuarterOctave = 1.189207115002721;

std::vector<std::string> keysStarting(const char* start)
{
    std::vector<std::string> keys;
    for (const auto& i : tabulon::builtinInstruments())
        if (i.key.starts_with(start))
            keys.emplace_back(i.key);
    return keys;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

TEST(KitBalance, SnaresSitAgainstKicksAsInRealKitsAndNoPeakPassesTheCeiling)
{
    std::vector<double> snares;
    std::vector<double> kicks;
    for (const auto& k : keysStarting("SNARE"))
        snares.push_back(loudnessLufs(samplesOf(k)));
    for (const auto& k : keysStarting("KICK"))
        kicks.push_back(loudnessLufs(samplesOf(k)));
    ASSERT_EQ(snares.size(), 6u);
    ASSERT_EQ(kicks.size(), 8u);
    const double snareOverKick = median(snares) - median(kicks);
    EXPECT_GE(snareOverKick, -4.5);
    EXPECT_LE(snareOverKick, 6.3);

    // Each instrument is at the kit's loudness, or as loud as its peak ceiling allows.
    for (const auto& i : tabulon::builtinInstruments()) {
        const auto s = samplesOf(i.key);
        const double peak = peakDbfs(s);
        EXPECT_LE(peak, -0.49) << i.key;
        const bool atLoudness = std::abs(loudnessLufs(s) - soundgen::kKitLoudnessLufs) < 0.3;
        const bool atCeiling = peak > -0.6;
        EXPECT_TRUE(atLoudness || atCeiling) << i.key << " at " << loudnessLufs(s) << " LUFS, peak " << peak;
    }
}

TEST(RealInstruments, TheTambourineJinglesLikeARealOne)
{
    const auto s = samplesOf("TAMBOURI");
    const double flatness = flatnessDb(s, 2000.0, 16000.0);
    EXPECT_GT(flatness, -14.0) << "pure tones, not jingles";
    EXPECT_LT(flatness, -6.0) << "plain noise, no metal";
    EXPECT_GE(decaySeconds(s, 40.0), 0.25 / 1.25);
    EXPECT_LE(decaySeconds(s, 40.0), 0.32 * 1.25);
    EXPECT_GE(spectralCentroidHz(s), 5800.0 / kQuarterOctave);
    EXPECT_LE(spectralCentroidHz(s), 10600.0 * kQuarterOctave);
}

TEST(RealInstruments, KicksAreShortSparseAndHeardOnSmallSpeakers)
{
    for (const auto& k : keysStarting("KICK")) {
        const auto s = samplesOf(k);
        EXPECT_LE(decaySeconds(s, 40.0), 0.75 * 1.25) << k << " smears";
        EXPECT_GE(peakToLoudnessDb(s), 13.3 - 2.0) << k << " too dense";
        EXPECT_LE(highPassLossDb(s, 150.0), 15.5) << k << " vanishes on small speakers";
    }
}

// One line per reworked sound, on the measure it was out on: the real range it must lie in.
struct Bound {
    const char* key;
    enum Measure { Decay, Centroid, PeakToLoudness } measure;
    double lo;
    double hi;
};

double measure(const std::vector<int16_t>& s, Bound::Measure m)
{
    switch (m) {
    case Bound::Decay: return decaySeconds(s, 40.0);
    case Bound::Centroid: return spectralCentroidHz(s);
    case Bound::PeakToLoudness: return peakToLoudnessDb(s);
    }
    return 0.0;
}

TEST(RealInstruments, ReworkedSoundsLieInTheRangeOfTheirKind)
{
    constexpr double q = kQuarterOctave;
    const Bound bounds[] = {
        {"WOODBLOK", Bound::Centroid, 1300.0 / q, 2300.0 * q},
        {"WOODBLOK", Bound::Decay, 0.17 / 1.25, 0.215 * 1.25},
        {"CLAP2", Bound::Decay, 0.045 / 1.25, 0.26 * 1.25},
        {"WHISTLE", Bound::Decay, 0.21 / 1.25, 0.21 * 1.25},
        {"TABLOPEN", Bound::Decay, 0.09 / 1.25, 0.66 * 1.25},
        {"TABLMUTE", Bound::PeakToLoudness, 11.7 - 2.0, 22.6 + 2.0},
        {"UDUTONE", Bound::Centroid, 163.0 / q, 1530.0 * q},
        {"MARACAS", Bound::Centroid, 6950.0 / q, 10600.0 * q},
        {"SHAKER", Bound::Centroid, 6950.0 / q, 10600.0 * q},
    };
    for (const Bound& b : bounds) {
        const double v = measure(samplesOf(b.key), b.measure);
        EXPECT_GE(v, b.lo) << b.key << " measure " << b.measure;
        EXPECT_LE(v, b.hi) << b.key << " measure " << b.measure;
    }
}

TEST(RealInstruments, ShakersStartFromSilenceAndTheShakerAccentsWhereAHandDoes)
{
    for (const char* key : {"MARACAS", "SHAKER"})
        EXPECT_EQ(samplesOf(key).front(), 0) << key;
    const double accent = loudestMomentSeconds(samplesOf("SHAKER"));
    EXPECT_GE(accent, 0.025);
    EXPECT_LE(accent, 0.040);
}

// Sounds that used to be one sound at different pitches or brightness now differ in the
// spectrum the ear hears.
TEST(RealInstruments, FormerNearDuplicatesAreDistinct)
{
    EXPECT_GT(spectralDistanceDb(samplesOf("CHHAT3"), samplesOf("CHHAT4")), 6.0);
    const char* drums[] = {"CONGLOW1", "MIDTOM", "BATATONE", "CONGLO2"};
    for (size_t a = 0; a < std::size(drums); ++a)
        for (size_t b = a + 1; b < std::size(drums); ++b)
            EXPECT_GT(spectralDistanceDb(samplesOf(drums[a]), samplesOf(drums[b])), 6.0)
                << drums[a] << " vs " << drums[b];
}

}  // namespace
