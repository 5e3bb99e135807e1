// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Notes played early or late in a saved rhythm: a document whose notes hold odd feel values
// (not a number, far beyond half a tick) opens with them clamped, renders as the clamped
// values do in both loop modes, and is saved back with the values it was read with; a
// document with every note on its tick renders exactly as it always did.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "DocumentBytes.h"
#include "DocumentRenderer.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

class FeelRender : public ::testing::Test {
protected:
    void SetUp() override { setUpEngineAsAtStartUp(); }
    void TearDown() override { set_seamless_loop(0); }

    // A snare on the loop's first tick and a kick on beat 3, tick 4, with the given feels.
    void saveRhythm(const std::string& path, float first, float second) {
        TestRhythm rhythm(1, 4, 4, 120);
        clsTrack& snare = rhythm.addBuiltin("SNARE1");
        snare.AddNoteByPos(1, 1, 1, 0.8f, 0.0f, 1.0f, true, false, false, false, 0, first);
        clsTrack& kick = rhythm.addBuiltin("KICK3");
        kick.AddNoteByPos(1, 3, 4, 0.9f, 0.3f, 1.0f, true, false, false, false, 0, second);
        rhythm.save(path);
    }

    std::vector<uint8_t> render(const std::string& document, LoopTails tails) {
        renderDocumentToWav(document, folder / "out.wav", ExportQuality::CD, tails);
        return readBytes(folder / "out.wav");
    }

    TempFolder folder;
};

TEST_F(FeelRender, OddValuesOpenClampedRenderAsClampedAndAreSavedAsRead) {
    saveRhythm(folder / "plain.tbn", 0.0f, 0.0f);
    saveRhythm(folder / "clamped.tbn", 0.0f, 0.5f);
    std::vector<uint8_t> odd = readBytes(folder / "plain.tbn");
    const std::vector<size_t> layers = layerOffsets(odd);
    ASSERT_EQ(layers.size(), 2u);
    putFloat(odd, layers[0] + kLayerNotes + 3, std::numeric_limits<float>::quiet_NaN());
    putFloat(odd, layers[1] + kLayerNotes + 3, 7.0f);
    writeBytes(folder / "odd.tbn", odd);

    TestRhythm opened(1, 4, 4, 120);
    opened.open(folder / "odd.tbn");
    EXPECT_EQ(opened.Tracks[0]->Note(1).NormPos(), 0.0f);
    EXPECT_EQ(opened.Tracks[1]->Note(1).NormPos(), 0.5f);
    opened.save(folder / "again.tbn");
    EXPECT_EQ(readBytes(folder / "again.tbn"), odd) << "untouched values go back as they were read";

    for (LoopTails tails : {LoopTails::Wrap, LoopTails::Cut}) {
        const std::vector<uint8_t> wav = render(folder / "odd.tbn", tails);
        EXPECT_EQ(wav, render(folder / "clamped.tbn", tails));
        EXPECT_NE(wav, render(folder / "plain.tbn", tails)) << "the kick plays half a tick late";
    }
}

// Half a tick early on the loop's first tick: with the seamless loop the snare sounds
// at the loop's end and rings on into its start; with the tails cut it starts at frame 0,
// as the same snare on the grid does.
TEST_F(FeelRender, EarlyFirstNoteWrapsOrStartsTheLoop) {
    saveRhythm(folder / "plain.tbn", 0.0f, 0.0f);
    saveRhythm(folder / "early.tbn", -0.5f, 0.0f);
    EXPECT_EQ(render(folder / "early.tbn", LoopTails::Cut), render(folder / "plain.tbn", LoopTails::Cut));
    EXPECT_NE(render(folder / "early.tbn", LoopTails::Wrap), render(folder / "plain.tbn", LoopTails::Wrap));
}

}  // namespace
}  // namespace tabulon::testing
