// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The record command's file: exactly the export's size, written safely, and rendered with a
// reverb that follows the loop as it is now.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "DocumentRenderer.h"
#include "LoopRecording.h"
#include "ReverbPresets.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"
#include "clsReverbMonitor.h"

namespace tabulon::testing {
namespace {

using ::testing::ElementsAre;

// Records a loop with RecordLoop and compares the file with a rendering made another way:
// renderExport in memory, or renderDocumentToWav from a saved document. The rhythm, the reverb
// selection and the progress are set up first, since the recording takes only the reverb, the unit
// delay and the progress as arguments. SetUp puts a.wav in the folder, which is why it appears in
// every listing of names.
class LoopRecording : public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngineAsAtStartUp();
        writeBytes(folder / "a.wav", makeWave(3000, 5));
    }

    TempFolder folder;
    RecordingProgress progress;
};

TEST_F(LoopRecording, ReplacesALongerFileWithExactlyTheExport) {
    TestRhythm rhythm(1, 4, 4, 120);
    rhythm.addImported(folder / "a.wav").AddNoteByPos(1, 2, 1, 0.8f, 0.0f, 1.0f, false, false, false, false, 0);
    clsReverbMonitor reverb;
    SelectReverb(reverb, false, 0);
    // The old content is a filler byte, so any tail left behind would show in both the size and
    // the byte comparison.
    writeBytes(folder / "out.wav", std::vector<uint8_t>(500000, 0x55));

    for (ExportQuality quality : {ExportQuality::CD, ExportQuality::Low}) {
        RecordLoop(folder / "out.wav", quality, reverb, rhythm.Song.UnitDelay(), progress);
        EXPECT_EQ(std::filesystem::file_size(folder / "out.wav"), uintmax_t(exportSize(quality)));
        // renderExport is given no rhythm or reverb, so it must run while both are still as
        // RecordLoop used them.
        EXPECT_EQ(readBytes(folder / "out.wav"), renderExport(quality));
    }
    EXPECT_THAT(folder.names(), ElementsAre("a.wav", "out.wav"));
    ASSERT_FALSE(progress.runs.empty());
    EXPECT_EQ(progress.runs.back().caption, "Exporting Rhythm...");
    EXPECT_EQ(progress.runs.back().count, 3);
    EXPECT_EQ(progress.advances, 3);
}

TEST_F(LoopRecording, StaleReverbIsRebuiltSoTheFileMatchesTheSavedRhythm) {
    TestRhythm rhythm(1, 4, 4, 120);
    clsTrack& layer = rhythm.addImported(folder / "a.wav");
    layer.AddNoteByPos(1, 1, 1, 0.9f, -0.5f, 1.0f, false, false, false, false, 0);
    clsReverbMonitor reverb;
    SelectReverb(reverb, true, 0);
    // Fills the reverb from the loop while it holds only the first note.
    reverb.UpdateReverb(progress, rhythm.Song.UnitDelay());

    // A note added while stopped: the reverb buffer still echoes the loop without it.
    layer.AddNoteByPos(1, 3, 2, 0.7f, 0.5f, 1.0f, false, false, false, false, 0);
    reverb.setMasterChanged(true);
    // Taken before RecordLoop, while the change is still pending; afterwards the reverb would be
    // up to date and the two renderings could not differ.
    const std::vector<uint8_t> withOldReverb = renderExport(ExportQuality::CD);

    RecordLoop(folder / "now.wav", ExportQuality::CD, reverb, rhythm.Song.UnitDelay(), progress);
    // The cleared flag shows that the recording itself brought the reverb up to date; the test
    // makes no second UpdateReverb call.
    EXPECT_FALSE(reverb.MasterChanged());
    EXPECT_NE(readBytes(folder / "now.wav"), withOldReverb);

    // The document must carry the same choice as SelectReverb(reverb, true, 0) above, or the two
    // files would differ for that reason alone.
    rhythm.Options.ReverbOn = true;
    rhythm.Options.ReverbTypeIndex = 0;
    rhythm.save(folder / "song.tbn");
    // The tails are cut here to match the recording, byte for byte.
    renderDocumentToWav(folder / "song.tbn", folder / "rendered.wav", ExportQuality::CD, LoopTails::Cut);
    EXPECT_EQ(readBytes(folder / "now.wav"), readBytes(folder / "rendered.wav"));
}

TEST_F(LoopRecording, UnwritableTargetThrowsAndLeavesNothing) {
    TestRhythm rhythm(1, 4, 4, 120);
    clsReverbMonitor reverb;
    SelectReverb(reverb, false, 0);
    // The folder "missing" does not exist; the listing below also shows that it was not created.
    EXPECT_THROW(RecordLoop(folder / "missing/out.wav", ExportQuality::Low, reverb, rhythm.Song.UnitDelay(), progress),
                 std::runtime_error);
    EXPECT_THAT(folder.names(), ElementsAre("a.wav"));
}

}  // namespace
}  // namespace tabulon::testing
