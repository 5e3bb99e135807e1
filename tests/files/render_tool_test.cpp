// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tabulon-render gives exactly the program's own export of an opened document, and on a
// bad document says so in one line, exits with 1 and leaves no output behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>

#include "DocumentBytes.h"
#include "MidiExport.h"
#include "ReverbPresets.h"
#include "SampleDocuments.h"
#include "StudioExport.h"
#include "LevelReference.h"
#include "SteadyLevel.h"
#include "RendererRun.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"
#include "WavExport.h"
#include "clsReverbMonitor.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Polls done() for a while: a hang, not a timing check.
bool waitUntil(const std::function<bool()>& done) {
    // Allows at least ten seconds (2000 rounds of 5 ms) and stops as soon as done() holds. done()
    // is called once more for the return value, so it must bear being called again after it has
    // succeeded.
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// Gives each test its own folder holding two imported sounds of different formats. Both names turn
// up in every folder listing compared below, so a file added in SetUp has to be added to those
// lists too.
class RenderTool : public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngineAsAtStartUp();
        writeBytes(folder / "a.wav", makeWave(3000, 3));
        writeBytes(folder / "b.wav", makeWave(1200, 6, 2, 22050, 8));
    }
    TempFolder folder;
};

// The program's record command right after opening: clicks off, the muted layer out, the
// stored reverb preset rebuilt. The document stores the clicks on. --tails cut renders the
// loop as written, the default the seamless loop the program plays by default.
TEST_F(RenderTool, WritesTheProgramsOwnExport) {
    struct Case {
        ExportQuality quality;
        bool seamless;
        bool steady;
        std::string options;
    };
    // Both spellings of an option, "--tails cut" and "--tails=cut", are covered. The row with
    // empty options pins the defaults: CD quality, wrapped tails, steady level. The other strings
    // end in a space because the document's path is appended straight after them.
    const Case cases[] = {
        {ExportQuality::CD, false, false, "--tails cut --level peak "},
        {ExportQuality::Low, false, false, "--tails=cut --quality low --level=peak "},
        {ExportQuality::CD, true, false, "--level peak "},
        {ExportQuality::Low, true, false, "--quality low --tails wrap --level peak "},
        {ExportQuality::CD, true, true, ""},
        {ExportQuality::CD, false, true, "--tails cut --level steady "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::vector<uint8_t> expected;
        {
            // The mode belongs to the engine, not to the rhythm, so it is set before any note is
            // mixed and put back to 0 at the end of the block.
            set_seamless_loop(c.seamless ? 1 : 0);
            TestRhythm rhythm(2, 4, 3, 140);
            // The stored options have to agree with the reverb selected by hand below, since the
            // tool knows the reverb only from the document.
            rhythm.Options = {true, false, false, true, 1};
            clsTrack& a = rhythm.addImported(folder / "a.wav");
            a.setPan(-0.3f);
            a.AddNoteByPos(1, 1, 1, 0.9f, 0.4f, 1.0f, true, false, true, false, 0);
            clsTrack& b = rhythm.addImported(folder / "b.wav", {50, 0, true, "b.wav"});
            b.AddNoteByPos(2, 2, 2, 1.0f, 0.0f, 1.0f, false, false, false, true, 0);
            // Mixes b's notes out again, so the expected sound is a alone, which is what the tool
            // must arrive at from b's muted strip.
            b.setIsAdded(false);
            clsReverbMonitor reverb;
            SelectReverb(reverb, true, 1);
            RecordingProgress progress;
            reverb.UpdateReverb(progress, rhythm.Song.UnitDelay());
            // The steady level rests on the layers heard: b is muted.
            const clsTrack* heard[] = {&a};
            set_level_reference(c.steady ? steadyLevelReference(heard) : 0);
            expected = renderImage(RenderOptions{c.quality});
            // The reference applies to the one render above; left set, it would carry over into
            // the next case, where a peak row expects 0.
            set_level_reference(0);
            // Switched on only after the expected image is made: the document then asks for clicks
            // that the image does not have, and a tool that played them would fail the comparison.
            rhythm.Song.setMetronomeOn(true);
            rhythm.save(folder / "in.tbn");
            set_seamless_loop(0);
        }
        ToolRun run = runRenderer(folder, c.options + quoted(folder / "in.tbn") + " " + quoted(folder / "out.wav"));
        EXPECT_EQ(run.status, 0);
        EXPECT_THAT(run.errorLines, ElementsAre());
        EXPECT_EQ(readBytes(folder / "out.wav"), expected);
    }
}

TEST_F(RenderTool, BadDocumentIsOneLineStatusOneAndNoOutput) {
    TestRhythm rhythm(1, 4, 4, 120);
    rhythm.addImported(folder / "a.wav");
    rhythm.save(folder / "good.tbn");
    std::vector<uint8_t> bytes = readBytes(folder / "good.tbn");
    // The start of the file stays intact, so the error is about the early end and not the
    // identifier words. The document must be at least 300 bytes long for this range to be valid.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + 300);
    writeBytes(folder / "short.tbn", truncated);
    // Spoils an identifier word only after the truncated copy was taken, so each bad document has
    // a single fault.
    put32(bytes, 4, 12345);
    writeBytes(folder / "foreign.tbn", bytes);

    struct Case {
        std::string document;
        std::string message;
    };
    const Case cases[] = {
        {folder / "short.tbn", "the file ends early"},
        {folder / "foreign.tbn", "not a Tabulon rhythm document (wrong identifier words)"},
        {folder / "missing.tbn", "no such file"},
    };
    for (const Case& c : cases) {
        ToolRun run = runRenderer(folder, quoted(c.document) + " " + quoted(folder / "out.wav"));
        EXPECT_EQ(run.status, 1) << c.document;
        EXPECT_THAT(run.errorLines, ElementsAre("tabulon-render: " + c.document + ": " + c.message));
        // The exact listing shows more than a missing out.wav: a temporary file left under another
        // name would fail it as well.
        EXPECT_THAT(folder.names(), ElementsAre("a.wav", "b.wav", "foreign.tbn", "good.tbn", "short.tbn"));
    }

    // An output that exists already stays as it was.
    writeBytes(folder / "out.wav", {1, 2, 3});
    EXPECT_EQ(runRenderer(folder, quoted(folder / "short.tbn") + " " + quoted(folder / "out.wav")).status, 1);
    EXPECT_EQ(readBytes(folder / "out.wav"), std::vector<uint8_t>({1, 2, 3}));
}

TEST_F(RenderTool, UnwritableOutputNamesTheOutput) {
    TestRhythm rhythm(1, 4, 4, 120);
    rhythm.save(folder / "in.tbn");
    // The document is good and only the output's folder is missing, so the error must name the
    // output path.
    const std::string out = folder / "no-such-folder/out.wav";
    ToolRun run = runRenderer(folder, quoted(folder / "in.tbn") + " " + quoted(out));
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.errorLines.size(), 1u);
    // Only the start of the line is fixed; the reason that follows the path is left open.
    EXPECT_THAT(run.errorLines[0], StartsWith("tabulon-render: " + out + ": "));
}

// The document is never its own output, whatever name reaches it; a pipe is written to
// and stays a pipe; a link to an output file stays a link.
TEST_F(RenderTool, OutputIsNeverTheDocumentAndPipesAndLinksStay) {
    TestRhythm rhythm(1, 4, 4, 120);
    rhythm.addImported(folder / "a.wav");
    rhythm.save(folder / "in.tbn");
    const std::vector<uint8_t> document = readBytes(folder / "in.tbn");
    // The link's target is relative and resolves from the link's own folder, wherever the test is
    // run from.
    std::filesystem::create_symlink("in.tbn", folder.path() / "link.wav");
    for (const char* mode : {"", "--midi "}) {
        for (const char* name : {"in.tbn", "link.wav"}) {
            SCOPED_TRACE(std::string(mode) + name);
            ToolRun run = runRenderer(folder, mode + quoted(folder / "in.tbn") + " " + quoted(folder / name));
            EXPECT_EQ(run.status, 1);
            // The message gives the output by the name it was passed, so for link.wav it shows the
            // link and not its target. In these expressions / binds tighter than +, so each path
            // is joined before the text around it.
            EXPECT_THAT(run.errorLines, ElementsAre("tabulon-render: " + folder / name + ": cannot write " +
                                                    folder / name + ": it is the document " + folder / "in.tbn" +
                                                    " itself"));
            EXPECT_EQ(readBytes(folder / "in.tbn"), document);
        }
    }

    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const std::string copy = folder / "from-pipe.wav";
    // The reader has to be started first and in the background: opening a pipe for writing waits
    // until someone opens it for reading, and the tool would hang without cat.
    const std::string reader = "cat '" + folder / "pipe" + "' > '" + copy + "' &";
    ASSERT_EQ(std::system(reader.c_str()), 0);
    EXPECT_EQ(runRenderer(folder, quoted(folder / "in.tbn") + " " + quoted(folder / "pipe")).status, 0);
    // The same render into an ordinary file, as the reference for what came through the pipe.
    EXPECT_EQ(runRenderer(folder, quoted(folder / "in.tbn") + " " + quoted(folder / "direct.wav")).status, 0);
    struct stat st {};
    // lstat looks at the entry itself; a tool that put a regular file in the pipe's place would be
    // caught here.
    ASSERT_EQ(::lstat((folder / "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // cat runs on its own and may still be copying when the tool has exited, so the sizes must
    // match before the bytes are compared.
    ASSERT_TRUE(waitUntil([&] { return readBytes(copy).size() == readBytes(folder / "direct.wav").size(); }));
    EXPECT_EQ(readBytes(copy), readBytes(folder / "direct.wav"));

    // direct.wav has served as the reference by now and may be overwritten through the link.
    std::filesystem::create_symlink("direct.wav", folder.path() / "out-link.wav");
    EXPECT_EQ(runRenderer(folder, "--midi " + quoted(folder / "in.tbn") + " " + quoted(folder / "out-link.wav")).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "out-link.wav"));
    // A MIDI file starts with "MThd" and a wave file with "RIFF", so the first byte tells whether
    // the target was replaced.
    EXPECT_EQ(readBytes(folder / "direct.wav")[0], 'M') << "the MIDI file went where the link points";
}

// --midi writes the MIDI file of the opened document; a bad document or output gives one
// line, status 1, and leaves an existing output as it was.
TEST_F(RenderTool, MidiExportAndItsErrors) {
    std::vector<uint8_t> expected;
    {
        TestRhythm rhythm(2, 3, 4, 125);
        clsTrack& a = rhythm.addImported(folder / "a.wav");
        a.AddNoteByPos(1, 2, 3, 0.9f, 0.4f, 0.5f, true, false, false, true, 0);
        // A built-in layer beside the imported one, so that both kinds are read back from the
        // document and exported.
        clsTrack& kick = rhythm.addBuiltin("KICK1");
        kick.AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, true, false, true, false, 0);
        std::vector<LayerToSave> layers = rhythm.layersToSave();
        expected = buildMidiFile(rhythm.Song, rhythm.Info, layers);
        rhythm.save(folder / "in.tbn");
    }
    // Filled with sevens beforehand: writing over the start without shortening the file would
    // leave some of them after the MIDI data.
    writeBytes(folder / "out.mid", std::vector<uint8_t>(5000, 7));
    ToolRun run = runRenderer(folder, "--midi " + quoted(folder / "in.tbn") + " " + quoted(folder / "out.mid"));
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.errorLines, ElementsAre());
    EXPECT_EQ(readBytes(folder / "out.mid"), expected) << "a longer file replaced whole";

    std::vector<uint8_t> bytes = readBytes(folder / "in.tbn");
    writeBytes(folder / "short.tbn", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 300));
    run = runRenderer(folder, "--midi " + quoted(folder / "short.tbn") + " " + quoted(folder / "out.mid"));
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errorLines, ElementsAre("tabulon-render: " + (folder / "short.tbn") + ": the file ends early"));
    // The output of the successful run above must survive the failed one.
    EXPECT_EQ(readBytes(folder / "out.mid"), expected);

    const std::string unwritable = folder / "no-such-folder/out.mid";
    run = runRenderer(folder, "--midi " + quoted(folder / "in.tbn") + " " + quoted(unwritable));
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.errorLines.size(), 1u);
    EXPECT_THAT(run.errorLines[0], StartsWith("tabulon-render: " + unwritable + ": "));
    // out.mid is there from the first run; neither failure may add a file or create the missing
    // folder.
    EXPECT_THAT(folder.names(), ElementsAre("a.wav", "b.wav", "in.tbn", "out.mid", "short.tbn"));
}

TEST_F(RenderTool, ArgumentsAreChecked) {
    struct Case {
        std::string arguments;
        int status;
    };
    // The rows cover missing file names, options without a value, unknown options and values, and
    // sound options combined with --midi. --help is the one row that succeeds.
    const Case cases[] = {
        {"--help", 0},
        {"", 1},
        {"only-one.tbn", 1},
        {"--quality best a.tbn b.wav", 1},
        {"--quality", 1},
        {"--loud a.tbn b.wav", 1},
        {"--midi only-one.tbn", 1},
        {"--midi --quality low a.tbn b.mid", 1},
        {"--tails loop a.tbn b.wav", 1},
        {"--tails", 1},
        {"--level loud a.tbn b.wav", 1},
        {"--midi --level peak a.tbn b.mid", 1},
        {"--rate 22050 a.tbn b.wav", 1},
        {"--bits 32 a.tbn b.wav", 1},
        {"--passes 3 a.tbn b.wav", 1},
        {"--passes x a.tbn b.wav", 1},
        {"--quality low --rate 48000 a.tbn b.wav", 1},
    };
    for (const Case& c : cases) {
        ToolRun run = runRenderer(folder, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // Help must leave the error output empty, and each refusal must fit on exactly one line,
        // so a usage text spread over several lines would fail.
        EXPECT_EQ(run.errorLines.size(), c.status == 0 ? 0u : 1u) << c.arguments;
    }
}

}  // namespace
}  // namespace tabulon::testing
