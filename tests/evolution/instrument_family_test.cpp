// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "InstrumentFamily.h"
#include "WaveResources.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

// Keys are matched whatever their case and the spaces around them, as " kick3  " shows, and an
// unknown key gives Other instead of failing. The closing count checks that the built-in keys
// spread over exactly four different families.
TEST(InstrumentFamily, EveryBuiltinKeyHasAFamilyAndTheDrumKitsKeepTheirs) {
    struct Case { const char* key; InstrumentFamily family; };
    const Case cases[] = {{"KICK1", InstrumentFamily::Kick},   {"KICK10", InstrumentFamily::Kick},
                          {"SNARE4", InstrumentFamily::Snare}, {"RIM2", InstrumentFamily::Snare},
                          {"CLAP2", InstrumentFamily::Snare},  {"CHHAT7", InstrumentFamily::Hihat},
                          {"PEDALHI1", InstrumentFamily::Hihat}, {"SHAKER", InstrumentFamily::Hihat},
                          {"COWBELL", InstrumentFamily::Other}, {"CONGLOW1", InstrumentFamily::Other},
                          {" kick3  ", InstrumentFamily::Kick}, {"NOSUCH", InstrumentFamily::Other}};
    for (const Case& c : cases) EXPECT_EQ(familyOfKey(c.key), c.family) << c.key;
    std::set<InstrumentFamily> seen;
    for (const Instrument& i : builtinInstruments()) seen.insert(familyOfKey(i.key));
    EXPECT_EQ(seen.size(), 4u);
}

// An imported sound is judged by ear: the built-in kicks and hihats, measured as if they had
// been imported, land in their own families, and most snares in theirs.
TEST(InstrumentFamily, MeasuredBuiltinDrumsLandInTheirFamilies) {
    int snares = 0, snaresHeard = 0;
    for (const Instrument& i : builtinInstruments()) {
        const InstrumentFamily family = familyOfKey(i.key);
        // Sounds of the Other family are skipped, and so are four keys whose measured sound is not
        // held to the family of their name.
        if (family == InstrumentFamily::Other || i.key == "CLAP2" || i.key == "SHAKER" || i.key == "MARACAS" ||
            i.key == "TAMBOURI")
            continue;
        clsTrack layer;
        layer.setIsAdded(false);
        // Loading must succeed before anything is measured, so a failure ends the test here.
        ASSERT_TRUE(layer.LoadTrackWave(std::string(i.key), true));
        const SoundMeasure m = measureSound(layer.SampleData(), layer.SampleChannels());
        const InstrumentFamily heard = familyOfSound(m);
        if (family == InstrumentFamily::Snare) {
            ++snares;
            snaresHeard += heard == family;
        } else {
            EXPECT_EQ(heard, family) << i.key << ": " << m.brightnessHz << " Hz, " << m.lengthSeconds << " s";
        }
    }
    // Three quarters, written in whole numbers to avoid rounding: of 8 snares at least 6 must be
    // heard as snares, as 6 x 4 = 8 x 3.
    EXPECT_GE(snaresHeard * 4, snares * 3) << snaresHeard << " of " << snares << " snares";
}

// Two inputs with nothing to measure: no samples at all, and 100 zero samples in two channels,
// which is 50 frames of silence. Both must give a family and not an error.
TEST(InstrumentFamily, SilenceAndNoSampleAreOtherPercussion) {
    EXPECT_EQ(familyOfSound(measureSound({}, 1)), InstrumentFamily::Other);
    EXPECT_EQ(familyOfSound(measureSound(std::vector<int16_t>(100, 0), 2)), InstrumentFamily::Other);
}

}  // namespace
}  // namespace tabulon
