// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Damaged and hostile documents are refused with a clear message: nothing crashes, nothing
// is read outside the file, nothing larger than the file is allocated, and the rhythm that
// was there (structure, clicks, master loop) stays exactly as it was.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "RhythmFile.h"
#include "DocumentBytes.h"
#include "DocumentError.h"
#include "DocumentReader.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// One way of spoiling a good document: damage edits its bytes in place, and message is the text
// the resulting error must contain.
struct Fault {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* message;  // part of the error message
};

// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of Fault;
// failures then show the fault's name instead of a byte dump.
void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

// A document with a built-in layer (one note) and an imported layer (two notes).
Bytes goodDocument(const TempFolder& folder, const WaveResourceProvider& resources) {
    writeBytes(folder / "a.wav", makeWave(800, 3));
    // One bar of 4/4 at tempo 120 is deliberately unlike the rhythm that the tests have open, so
    // any value leaking from the document can be noticed.
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addBuiltin("SNARE1").AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
    clsTrack& imported = rhythm.addImported(folder / "a.wav");
    imported.AddNoteByPos(1, 2, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
    imported.AddNoteByPos(1, 3, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
    rhythm.save(folder / "good.tbn");
    return readBytes(folder / "good.tbn");
}

// Counts layers from 0, while the error messages count from 1: layer(b, 1) is "layer 2" there.
// Asking for a layer that is not there throws.
size_t layer(const Bytes& b, int n) { return layerOffsets(b).at(size_t(n)); }
// Counts entries from 1, as the layers' bank numbers do. Entry k lies after the 4-byte count and k
// - 1 entries of 8 bytes: entry 1 is at index + 4, entry 2 at index + 12.
size_t bankEntry(const Bytes& b, int k) { return bankIndexOffset(b) + 8 * size_t(k) - 4; }
// An entry stores a position counting from 1, so 1 is taken off to get a byte offset.
size_t blockStart(const Bytes& b, int k) { return size_t(get32(b, bankEntry(b, k)) - 1); }

std::vector<int32_t> masterLoop() {
    std::vector<int32_t> values(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(values.data(), int32_t(values.size()));
    return values;
}

// Each case starts from its own good document and changes one thing. Fixed offsets serve for the
// header, while layers and bank entries are looked up in the bytes, so a lookup must come before
// the damage that would mislead it. Several values sit right at a limit: reverb presets 3 and -1
// lie just outside 0 to 2, bank entry 2 is one past a bank of 1, and position 0 is just before the
// first valid position, 1.
const Fault kFaults[] = {
    {"empty file", [](Bytes& b) { b.clear(); }, "the file ends early"},
    {"first identifier word", [](Bytes& b) { put32(b, 4, 4556343); }, "wrong identifier words"},
    {"second identifier word", [](Bytes& b) { put32(b, 8, 0); }, "wrong identifier words"},
    {"ends inside the header", [](Bytes& b) { b.resize(300); }, "the file ends early"},
    {"ends inside the structure", [](Bytes& b) { b.resize(530); }, "the file ends early"},
    {"ends inside a layer", [](Bytes& b) { b.resize(layer(b, 1) + 60); }, "ends early"},
    {"ends inside the notes", [](Bytes& b) { b.resize(layer(b, 1) + kLayerNotes + 40); }, "ends early"},
    {"ends inside the sample block", [](Bytes& b) { b.pop_back(); }, "lies outside the file"},
    {"reverb preset 3", [](Bytes& b) { put16(b, 520, 3); }, "reverb preset index 3 is outside 0 to 2"},
    {"reverb preset -1", [](Bytes& b) { put16(b, 520, -1); }, "reverb preset index -1 is outside 0 to 2"},
    {"tempo 0", [](Bytes& b) { put16(b, 532, 0); }, "not one the program uses"},
    {"32767 bars", [](Bytes& b) { put16(b, 522, 32767); }, "not one the program uses"},
    {"negative layer count", [](Bytes& b) { put32(b, 538, -1); }, "layer count -1 is negative"},
    {"layer count beyond the file", [](Bytes& b) { put32(b, 538, 2000000000); }, "larger than the file can hold"},
    {"one layer too many", [](Bytes& b) { put32(b, 538, 3); }, "ends early"},
    {"negative note count", [](Bytes& b) { put16(b, layer(b, 0) + kLayerNoteCount, -3); }, "note count -3 is negative"},
    {"note count beyond the file", [](Bytes& b) { put16(b, layer(b, 0) + kLayerNoteCount, 32000); },
     "note count 32000 is larger than the file can hold"},
    {"bank index before the file", [](Bytes& b) { put32(b, 0, -40); }, "bank index at position -40 lies outside the file"},
    {"bank index after the file", [](Bytes& b) { put32(b, 0, int32_t(b.size()) + 10); }, "lies outside the file"},
    {"bank count beyond the file", [](Bytes& b) { put32(b, bankIndexOffset(b), 100000000); }, "does not fit in the file"},
    {"negative bank count", [](Bytes& b) { put32(b, bankIndexOffset(b), -1); }, "does not fit in the file"},
    {"bank entry beyond the bank", [](Bytes& b) { put32(b, layer(b, 1) + kLayerBankNumber, 2); },
     "layer 2 refers to bank entry 2, but the bank holds 1"},
    {"bank entry 0", [](Bytes& b) { put32(b, layer(b, 1) + kLayerBankNumber, 0); }, "refers to bank entry 0"},
    {"block after the file", [](Bytes& b) { put32(b, bankEntry(b, 1), int32_t(b.size())); }, "lies outside the file"},
    {"block at position 0", [](Bytes& b) { put32(b, bankEntry(b, 1), 0); }, "lies outside the file"},
    {"block longer than the file", [](Bytes& b) { put32(b, bankEntry(b, 1) + 4, int32_t(b.size()) + 1); },
     "block length"},
    {"negative block length", [](Bytes& b) { put32(b, bankEntry(b, 1) + 4, -8); }, "block length -8"},
    {"unknown built-in instrument", [](Bytes& b) { b.at(layer(b, 0) + 18) = 'Q'; }, "QNARE1"},
    // The engine refuses the sample, so the unmuted layer's notes cannot be mixed in.
    {"unplayable sample in the last layer", [](Bytes& b) { b.at(blockStart(b, 1) + 3) = 'X'; },
     "layer 2: the layer has no sample to mix"},
};

// Has no set-up of its own: the test body prepares the engine, folder and document for its fault.
class DocumentRefusal : public ::testing::TestWithParam<Fault> {};

TEST_P(DocumentRefusal, IsACleanError) {
    setUpEngineAsAtStartUp();
    TempFolder folder;
    TestWaveResources resources;
    // Saved before the song below is set up, so that writing the document cannot disturb the state
    // being compared.
    Bytes bytes = goodDocument(folder, resources);
    GetParam().damage(bytes);
    writeBytes(folder / "bad.tbn", bytes);

    // The rhythm open when the damaged document is chosen: another shape, clicks on.
    clsSongStructure song;
    // Differs from the document in bars, beats and tempo, so a structure applied before the
    // refusal would show in the checks at the end.
    song.SetStructure(2, 3, 4, 100);
    song.LoadMetronome(resources);
    song.setMetronomeOn(true);
    // Taken after the clicks are on, so they belong to the state that has to survive.
    const std::vector<int32_t> loop = masterLoop();

    RecordingProgress progress;
    RecordingMessages messages;
    try {
        OpenDocument(folder / "bad.tbn", OpenContext{song, progress, &messages, &resources});
        // Reached only if the open returns normally. An exception of another type is not caught
        // below, and Google Test reports it as a failure too, so a refusal must be a
        // DocumentError.
        FAIL() << "the damaged document was accepted";
    } catch (const DocumentError& e) {
        // Only part of the text is compared, which leaves the wording around it free to change.
        EXPECT_THAT(e.what(), ::testing::HasSubstr(GetParam().message));
    }
    EXPECT_EQ(song.Bars(), 2);
    EXPECT_EQ(song.BeatsPerBar(), 3);
    EXPECT_EQ(song.TicksPerBeat(), 4);
    EXPECT_EQ(song.Tempo(), 100);
    EXPECT_TRUE(song.MetronomeOn());
    // Comparing with == inside EXPECT_TRUE keeps the loop's values out of the failure output.
    EXPECT_TRUE(masterLoop() == loop) << "the master loop changed";
}

INSTANTIATE_TEST_SUITE_P(Faults, DocumentRefusal, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             std::string name;
                             // Google Test allows only letters, digits and underscores here, so
                             // "tempo 0" becomes "tempo_0". Two fault names must not become equal
                             // this way. The cast keeps a negative char from reaching isalnum,
                             // where it would be undefined.
                             for (char c : std::string(info.param.name)) name += std::isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

TEST(DocumentRefusalPaths, MissingFileAndFolderAreNamed) {
    TempFolder folder;
    clsSongStructure song;
    RecordingProgress progress;
    EXPECT_THROW(
        {
            try {
                OpenDocument(folder / "none.tbn", OpenContext{song, progress});
            } catch (const DocumentError& e) {
                EXPECT_STREQ(e.what(), "no such file");
                // Thrown again so that the outer EXPECT_THROW sees it: the inner handler checks
                // the text, the outer macro that an exception came at all.
                throw;
            }
        },
        DocumentError);
    EXPECT_THROW(OpenDocument(folder.path().string(), OpenContext{song, progress}), DocumentError);

    // A pipe would block the reader for ever: it is refused before it is opened, and a file
    // opened for reading is refused when it turns out not to be an ordinary file.
    const std::string pipe = folder / "pipe.tbn";
    // Nothing ever opens the pipe for writing, so a reader that opened it in the ordinary blocking
    // way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        OpenDocument(pipe, OpenContext{song, progress});
        // Does not leave the test, unlike FAIL, so the check of RhythmFile below still runs.
        ADD_FAILURE() << "a pipe was opened";
    } catch (const DocumentError& e) {
        EXPECT_STREQ(e.what(), "it is not an ordinary file (a pipe, device or socket)");
    }
    // Goes to the file class directly, past OpenDocument, so the refusal is tested at the lower
    // level, where it has its own exception type.
    EXPECT_THROW(RhythmFile(pipe, RhythmFile::Mode::Read), RhythmFileError);
}

}  // namespace
}  // namespace tabulon::testing
