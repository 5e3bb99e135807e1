// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The seamless loop on a real rhythm: an open hihat on the last tick rings on at the loop's
// start, as it does in bar 2 of the same notes played four bars long; notes of every shape
// wrap and come out again exactly; the export loops without a step at the join; and the
// tails-cut mode renders what the loop as written always rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "DocumentRenderer.h"
#include "LoopRecording.h"
#include "ReverbPresets.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"
#include "WavExport.h"
#include "clsReverbMonitor.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

std::vector<int32_t> masterBuffer() {
    std::vector<int32_t> out(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(out.data(), int32_t(out.size()));
    return out;
}

std::vector<int16_t> cdValues(const std::vector<uint8_t>& image) {
    std::vector<int16_t> out;
    for (size_t i = 44; i + 1 < image.size(); i += 2) out.push_back(int16_t(image[i] | image[i + 1] << 8));
    return out;
}

class SeamlessRender : public ::testing::Test {
protected:
    void SetUp() override { setUpEngineAsAtStartUp(); }
    void TearDown() override { set_seamless_loop(0); }

    // An open hihat on the last tick and a snare on beat 2, in every bar.
    static void addNotes(TestRhythm& rhythm) {
        rhythm.addBuiltin("OHHAT1").AddNoteByPos(1, 4, 4, 0.9f, 0.2f, 1.0f, true, false, false, false, 0);
        rhythm.addBuiltin("SNARE1").AddNoteByPos(1, 2, 1, 0.7f, -0.3f, 1.0f, true, false, false, false, 0);
    }

    TempFolder folder;
};

// At 160 beats a minute a bar lasts 1.5 s, longer than the hihat, so one turn of tail
// reaches the next bar and no further.
TEST_F(SeamlessRender, LoopIsBarTwoOfTheSameNotesPlayedFourBarsLong) {
    set_seamless_loop(1);
    TestRhythm loop(1, 4, 4, 160);
    addNotes(loop);
    const std::vector<int32_t> seamless = masterBuffer();
    // The hihat's tail is what sounds at the loop's start.
    EXPECT_NE(seamless[0], 0);
    EXPECT_NE(seamless[1], 0);

    std::vector<int32_t> barTwo;
    {
        set_seamless_loop(0);
        TestRhythm longer(4, 4, 4, 160);
        addNotes(longer);
        const std::vector<int32_t> cut = masterBuffer();
        barTwo.assign(cut.begin() + long(seamless.size()), cut.begin() + long(2 * seamless.size()));
    }
    EXPECT_EQ(seamless, barTwo);
}

// The exported loop, played again and again, steps across its join no more than it steps
// anywhere inside; the loop as written fades to near silence and starts from silence.
TEST_F(SeamlessRender, ExportLoopsWithoutAStepAtTheJoin) {
    for (bool seamless : {true, false}) {
        SCOPED_TRACE(seamless ? "seamless" : "tails cut");
        set_seamless_loop(seamless ? 1 : 0);
        TestRhythm loop(1, 4, 4, 160);
        addNotes(loop);
        clsReverbMonitor reverb;
        SelectReverb(reverb, true, 0);
        RecordingProgress progress;
        reverb.UpdateReverb(progress, loop.Song.UnitDelay());
        const std::vector<int16_t> values = cdValues(renderExport(ExportQuality::CD));

        int ordinary = 0;
        for (size_t i = 2; i < values.size(); ++i) ordinary = std::max(ordinary, std::abs(values[i] - values[i - 2]));
        const int joinLeft = std::abs(values[0] - values[values.size() - 2]);
        const int joinRight = std::abs(values[1] - values[values.size() - 1]);
        EXPECT_LE(std::max(joinLeft, joinRight), ordinary);
        if (seamless) {
            EXPECT_NE(values[0], 0);  // the tail of the hihat
        } else {
            EXPECT_EQ(values[0], 0);  // nothing rings into the start
        }
    }
}

// Notes of every shape, pitched and imported, the longest sound several loops long: the
// layer mixed in and out again leaves the loop silent.
TEST_F(SeamlessRender, NotesOfEveryShapeWrapAndCancelExactly) {
    set_seamless_loop(1);
    writeBytes(folder / "long.wav", makeWave(100000, 7, 1, 22050, 16));  // 4.5 s
    TestRhythm loop(1, 3, 3, 160);
    clsTrack& imported = loop.addImported(folder / "long.wav");
    imported.AddNoteByPos(1, 3, 3, 0.8f, 0.1f, 0.8f, false, false, false, false, 0);
    imported.AddNoteByPos(1, 2, 2, 0.6f, -0.5f, 1.0f, true, false, false, true, 0);
    clsTrack& hihat = loop.addBuiltin("OHHAT2");
    hihat.AddNoteByPos(1, 1, 3, 0.9f, 0.0f, 1.3f, false, false, true, false, 0);
    hihat.AddNoteByPos(1, 3, 2, 0.5f, 0.4f, 0.7f, true, false, true, true, 0);
    ASSERT_NE(masterBuffer(), std::vector<int32_t>(masterBuffer().size(), 0));
    imported.setIsAdded(false);
    hihat.setIsAdded(false);
    EXPECT_EQ(masterBuffer(), std::vector<int32_t>(masterBuffer().size(), 0));
}

// The tails-cut mode is the loop as written: the render of a document equals the program's
// export with the mode never switched on, and the default render differs from it.
TEST_F(SeamlessRender, TailsCutRendersTheLoopAsWritten) {
    std::vector<uint8_t> asWritten;
    {
        TestRhythm loop(1, 4, 4, 160);
        addNotes(loop);
        clsReverbMonitor reverb;
        SelectReverb(reverb, true, 2);
        RecordingProgress progress;
        RecordLoop(folder / "program.wav", ExportQuality::CD, reverb, loop.Song.UnitDelay(), progress);
        asWritten = readBytes(folder / "program.wav");
        loop.Options.ReverbOn = true;
        loop.Options.ReverbTypeIndex = 2;
        loop.save(folder / "song.tbn");
    }
    renderDocumentToWav(folder / "song.tbn", folder / "cut.wav", ExportQuality::CD, LoopTails::Cut);
    EXPECT_EQ(readBytes(folder / "cut.wav"), asWritten);
    renderDocumentToWav(folder / "song.tbn", folder / "wrap.wav", ExportQuality::CD, LoopTails::Wrap);
    EXPECT_NE(readBytes(folder / "wrap.wav"), asWritten);
    EXPECT_EQ(seamless_loop(), 0);  // the render leaves the engine's mode as it found it
}

}  // namespace
}  // namespace tabulon::testing
