// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Stems: tabulon-render --stems takes a rhythm apart into files that add up to its mix, and
// refuses a folder that is not empty without writing anything; the names exported files
// get and how they avoid replacing another file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "DocumentRenderer.h"
#include "ExportFiles.h"
#include "LayerStems.h"
#include "MidiExport.h"
#include "SampleDocuments.h"
#include "RendererRun.h"
#include "TempFolder.h"
#include "SteadyLevel.h"
#include "WaveImages.h"

namespace tabulon::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& wav) {
    std::vector<int16_t> out;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) out.push_back(int16_t(wav[i] | wav[i + 1] << 8));
    return out;
}

class Stems : public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngineAsAtStartUp();
        writeBytes(folder / "a.wav", makeWave(3000, 3));
        writeBytes(folder / "b.wav", makeWave(1200, 6, 2, 22050, 8));
        // Three layers, the second muted, reverb on: a kick named by its key, an import
        // named by its file, a loud import that goes past the loop's end.
        TestRhythm rhythm(2, 4, 3, 140);
        rhythm.Options = {true, false, false, true, 2};
        rhythm.Info.setTitle("Samba");
        clsTrack& kick = rhythm.addBuiltin("KICK1", {50, 0, false, "KICK1"});
        kick.AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, true, false, true, false, 0);
        clsTrack& muted = rhythm.addImported(folder / "b.wav", {50, 0, true, "b.wav"});
        muted.AddNoteByPos(2, 2, 2, 1.0f, 0.0f, 1.0f, false, false, false, true, 0);
        muted.setIsAdded(false);
        clsTrack& a = rhythm.addImported(folder / "a.wav", {80, 30, false, "Conga: 1"});
        a.setPan(-0.3f);
        a.AddNoteByPos(2, 4, 3, 0.9f, 0.4f, 0.7f, true, false, false, true, 0);
        a.AddNoteByPos(1, 2, 1, 1.0f, -0.4f, 1.0f, true, false, true, false, 0);
        std::vector<LayerToSave> layers = rhythm.layersToSave();
        midi = buildMidiFile(rhythm.Song, rhythm.Info, layers);
        rhythm.save(folder / "in.tbn");
    }
    TempFolder folder;
    std::vector<uint8_t> midi;
};

// For both tails and both levels: the heard layers, the reverb, the mix (the plain
// render's bytes) and the MIDI file, all of one length; the stems added up give the mix
// within one step per stem, also where the steady level's limiter cuts the mix.
TEST_F(Stems, AddUpToTheMix) {
    const std::pair<std::string, std::string> cases[] = {{"cut", "steady"}, {"wrap", "steady"}, {"wrap", "peak"}};
    for (const auto& [tails, level] : cases) {
        SCOPED_TRACE(tails + " " + level);
        const std::string options = "--tails " + tails + " --level " + level;
        const std::string out = folder / ("stems-" + tails + "-" + level);
        ToolRun run = runRenderer(folder, options + " --stems " + quoted(out) + " " + quoted(folder / "in.tbn"));
        ASSERT_EQ(run.status, 0);
        EXPECT_THAT(run.errorLines, ElementsAre());
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_THAT(names, ElementsAre("01 Kick Drum 1.wav", "03 Conga_ 1.wav", "Mix.mid", "Mix.wav", "Reverb.wav"));

        ASSERT_EQ(runRenderer(folder, options + " " + quoted(folder / "in.tbn") + " " + quoted(folder / "mix.wav")).status, 0);
        const std::vector<uint8_t> mixBytes = readBytes(out + "/Mix.wav");
        EXPECT_EQ(mixBytes, readBytes(folder / "mix.wav"));
        EXPECT_EQ(readBytes(out + "/Mix.mid"), midi);
        if (level == "steady") {
            // The rhythm is loud enough for the limiter to cut: the case the stems must follow.
            RenderOptions steady;
            renderDocumentToWav(folder / "in.tbn", folder / "mix.wav", steady,
                                tails == "cut" ? LoopTails::Cut : LoopTails::Wrap);
            EXPECT_GT(limiter_cut_db(), 1.0f);
        }

        const std::vector<int16_t> mix = samplesOf(mixBytes);
        std::vector<std::vector<int16_t>> stems;
        for (const char* name : {"01 Kick Drum 1.wav", "03 Conga_ 1.wav", "Reverb.wav"}) {
            const std::vector<uint8_t> bytes = readBytes(out + "/" + name);
            EXPECT_EQ(bytes.size(), mixBytes.size()) << name;
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 44, mixBytes.begin())) << name << ": header";
            stems.push_back(samplesOf(bytes));
        }
        int worst = 0;
        bool reverbHeard = false, everyStemHeard = true;
        for (const auto& stem : stems) everyStemHeard &= std::any_of(stem.begin(), stem.end(), [](int16_t v) { return v != 0; });
        for (std::size_t i = 0; i < mix.size(); ++i) {
            int sum = 0;
            for (const auto& stem : stems) sum += stem[i];
            worst = std::max(worst, std::abs(sum - mix[i]));
            reverbHeard |= stems[2][i] != 0;
        }
        EXPECT_TRUE(everyStemHeard && reverbHeard);
        EXPECT_LE(worst, 3) << "one step per stem at most";
    }
}

// A folder that holds anything, or a file in the folder's place, is refused in one line
// with status 1, and nothing is written; a bad document leaves no folder behind.
TEST_F(Stems, RefusesAFolderThatIsNotEmpty) {
    ::mkdir((folder / "full").c_str(), 0777);
    writeBytes(folder / "full/keep.txt", {1, 2, 3});
    ToolRun run = runRenderer(folder, "--stems " + quoted(folder / "full") + " " + quoted(folder / "in.tbn"));
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.errorLines.size(), 1u);
    EXPECT_THAT(run.errorLines[0], HasSubstr(folder / "full"));
    EXPECT_EQ(readBytes(folder / "full/keep.txt"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "full"), {}), 1);

    run = runRenderer(folder, "--stems " + quoted(folder / "a.wav") + " " + quoted(folder / "in.tbn"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errorLines.size(), 1u);

    writeBytes(folder / "bad.tbn", {1, 2, 3});
    run = runRenderer(folder, "--stems " + quoted(folder / "new") + " " + quoted(folder / "bad.tbn"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errorLines.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder / "new"));

    for (const char* other : {" --midi ", " --quality low ", " --passes 2 "}) {
        run = runRenderer(folder, "--stems " + quoted(folder / "new") + other + quoted(folder / "in.tbn"));
        EXPECT_EQ(run.status, 1) << other;
        EXPECT_FALSE(std::filesystem::exists(folder / "new")) << other;
    }
}

TEST(ExportFiles, NamesAreSafeEverywhere) {
    const std::pair<std::string, std::string> cases[] = {
        {"Samba 120 BPM 2 bars", "Samba 120 BPM 2 bars"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {" ..hidden. ", "hidden"},
        {"tab\there", "tab_here"},
        {"con", "_con"},
        {"LPT1.x", "_LPT1.x"},
        {"COM10", "COM10"},
        {"", "_"},
        {"Caf\xc3\xa9 \xff", "Caf\xc3\xa9 _"},
        {std::string(300, 'x'), std::string(180, 'x')},
        {std::string(179, 'x') + "\xc3\xa9", std::string(179, 'x')},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(safeFileName(name), safe) << name;
}

// A file of the same name with other bytes is kept and the new one gets a number; the same
// bytes again reuse the file; a folder that cannot be written names the file and the cause.
TEST(ExportFiles, NeverReplaceAnotherFile) {
    TempFolder folder;
    const std::string exports = folder / "deep/exports";
    const std::vector<uint8_t> one{1, 2, 3}, two{4, 5};
    EXPECT_EQ(writeExportFile(exports, "Loop.wav", one), exports + "/Loop.wav");
    EXPECT_EQ(writeExportFile(exports, "Loop.wav", two), exports + "/Loop (2).wav");
    EXPECT_EQ(writeExportFile(exports, "Loop.wav", one), exports + "/Loop.wav");
    EXPECT_EQ(writeExportFile(exports, "Loop.wav", std::vector<uint8_t>{9}), exports + "/Loop (3).wav");
    EXPECT_EQ(readBytes(exports + "/Loop.wav"), one);
    EXPECT_EQ(readBytes(exports + "/Loop (2).wav"), two);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(exports), {}), 3) << "no temporary file left";

    ::chmod(exports.c_str(), 0555);
    if (::access(exports.c_str(), W_OK) != 0) {  // not when the tests run with every right
        try {
            writeExportFile(exports, "Other.wav", one);
            ADD_FAILURE() << "written into a read-only folder";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(exports + "/Other.wav"));
            EXPECT_THAT(e.what(), HasSubstr("Permission denied"));
        }
    }
    ::chmod(exports.c_str(), 0755);
}

TEST(ExportFiles, ExportsFolderFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string before = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/data/", 1);
    EXPECT_EQ(exportsFolder(), "/data/tabulon/exports");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(exportsFolder(), std::string(std::getenv("HOME")) + "/.local/share/tabulon/exports");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(exportsFolder(), std::string(std::getenv("HOME")) + "/.local/share/tabulon/exports");
    if (saved) ::setenv("XDG_DATA_HOME", before.c_str(), 1);
}

}  // namespace
}  // namespace tabulon::testing
