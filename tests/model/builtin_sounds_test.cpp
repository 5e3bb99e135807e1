// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "WaveResources.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

TEST(BuiltinSounds, EveryInstrumentLoadsIntoALayer) {
    test::RecordingMessages messages;
    // Pins the size of the instrument table, so adding or removing an instrument means changing
    // this number too. It also keeps the loop below from passing on an empty table.
    ASSERT_EQ(builtinInstruments().size(), 62u);
    for (const Instrument& instrument : builtinInstruments()) {
        clsTrack layer;  // no provider given: the program's own sounds
        layer.setMessagePrompt(&messages);
        // Fatal on failure, so the first instrument that does not load ends the test, named by its
        // key.
        ASSERT_TRUE(layer.LoadTrackWave(std::string(instrument.key), true)) << instrument.key;
        EXPECT_EQ(layer.SampleChannels(), 1) << instrument.key;
        EXPECT_GT(layer.SampleCount(), 0) << instrument.key;
    }
    // One recorder serves all the layers, so a prompt from any load shows up here.
    EXPECT_TRUE(messages.shown.empty());
}

TEST(BuiltinSounds, ClicksLoad) {
    clsSongStructure song;
    song.LoadMetronome();
    EXPECT_GT(song.AccentClick().SampleCount, 0);
    EXPECT_GT(song.RegularClick().SampleCount, 0);
    EXPECT_EQ(song.AccentClick().SampleChannels, 1);
}

}  // namespace
}  // namespace tabulon
