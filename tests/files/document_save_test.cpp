// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saving replaces a document only once the new version is complete, through a temporary
// file of its own that no failure leaves behind, and writes every sample from memory, never
// from whatever file has a name on disk. A failed save names the document and the cause the
// system gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "DocumentBytes.h"
#include "DocumentError.h"
#include "DocumentSave.h"
#include "FileSizeLimit.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"

namespace tabulon::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class DocumentSave : public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngineAsAtStartUp();
        writeBytes(folder / "a.wav", makeWave(900, 3));
        writeBytes(folder / "b.wav", makeWave(1300, 4));
    }

    std::string save(TestRhythm& rhythm, const std::string& target) {
        std::vector<LayerToSave> layers = rhythm.layersToSave();
        return SaveDocument(target, rhythm.content(layers), progress);
    }

    TempFolder folder;
    TestWaveResources resources;
    RecordingProgress progress;
};

// A user's files that carry the names earlier versions gave their temporary files survive
// every kind of save into their folder, and no temporary file is left beside them.
TEST_F(DocumentSave, UsersFilesNamedLikeTemporariesSurvive) {
    const std::vector<std::string> users{"TBRT4427.tmp", "TBRT4428.tmp", "TBRT4429.tmp"};
    for (const std::string& name : users) writeBytes(folder / name, {'m', 'i', 'n', 'e'});

    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    save(rhythm, folder / "song.tbn");
    rhythm.Info.setTitle("second version");
    save(rhythm, folder / "song.tbn");
    save(rhythm, folder / "copy.tbn");
    EXPECT_THAT(folder.names(),
                ElementsAre("TBRT4427.tmp", "TBRT4428.tmp", "TBRT4429.tmp", "a.wav", "b.wav", "copy.tbn", "song.tbn"));
    for (const std::string& name : users) EXPECT_EQ(readBytes(folder / name), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));

    TestRhythm reopened(1, 4, 4, 120, &resources);
    reopened.open(folder / "song.tbn");
    EXPECT_EQ(reopened.Info.Title().substr(0, 14), "second version");
}

// The files a rhythm's samples came from, and the document itself, may change or vanish
// on disk after they were read: every save still stores what the layers hold.
TEST_F(DocumentSave, SamplesComeFromMemoryWhateverHappensOnDisk) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    rhythm.addImported(folder / "b.wav");
    save(rhythm, folder / "song.tbn");
    writeBytes(folder / "a.wav", makeWave(500, 9));  // the source changes
    std::remove((folder / "b.wav").c_str());          // and vanishes
    save(rhythm, folder / "song.tbn");
    EXPECT_EQ(bankBlock(readBytes(folder / "song.tbn"), 1), makeWave(900, 3));
    EXPECT_EQ(bankBlock(readBytes(folder / "song.tbn"), 2), makeWave(1300, 4));

    TestRhythm opened(1, 4, 4, 120, &resources);
    opened.open(folder / "song.tbn");
    TestRhythm other(1, 4, 4, 120, &resources);
    writeBytes(folder / "c.wav", makeWave(700, 5));
    other.addImported(folder / "c.wav");
    other.addImported(folder / "c.wav");
    save(other, folder / "song.tbn");  // another program replaces the document
    save(opened, folder / "song.tbn");
    EXPECT_EQ(bankBlock(readBytes(folder / "song.tbn"), 1), makeWave(900, 3));
    EXPECT_EQ(bankBlock(readBytes(folder / "song.tbn"), 2), makeWave(1300, 4));
    std::remove((folder / "song.tbn").c_str());  // or deletes it
    save(opened, folder / "copy.tbn");
    EXPECT_EQ(bankBlock(readBytes(folder / "copy.tbn"), 2), makeWave(1300, 4));
}

// Saves the system refuses: each names the document, never the temporary file, with the
// cause the system gives; the previous document stays and no temporary file is left.
TEST_F(DocumentSave, RefusedSaveNamesTheDocumentAndTheCause) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    save(rhythm, folder / "song.tbn");
    const std::vector<uint8_t> before = readBytes(folder / "song.tbn");
    writeBytes(folder / "plain", {'x'});

    struct Refusal {
        std::string target;
        std::string cause;
        bool diskFull;
    };
    const Refusal refusals[] = {
        {folder / "plain/song.tbn", std::strerror(ENOTDIR), false},  // the folder is a file
        {"/proc/tabulon-song.tbn", std::strerror(ENOENT), false},     // no files can be made there
        {folder / "song.tbn", std::strerror(EFBIG), true},            // the disk fills up midway
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.target);
        try {
            std::optional<FileSizeLimit> full;
            if (refusal.diskFull) full.emplace(1000);
            save(rhythm, refusal.target);
            ADD_FAILURE() << "the save succeeded";
        } catch (const DocumentError& e) {
            EXPECT_EQ(std::string(e.what()), "cannot write " + refusal.target + ": " + refusal.cause);
        }
        EXPECT_EQ(readBytes(folder / "song.tbn"), before);
        EXPECT_THAT(folder.names(), ElementsAre("a.wav", "b.wav", "plain", "song.tbn"));
        EXPECT_FALSE(progress.Active());
    }
}

TEST_F(DocumentSave, SaveAsElsewhereCopiesSamplesFromTheOldDocument) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    rhythm.save(folder / "old.tbn");
    std::remove((folder / "a.wav").c_str());
    rhythm.open(folder / "old.tbn");
    const std::vector<uint8_t> old = readBytes(folder / "old.tbn");

    std::filesystem::create_directory(folder.path() / "other");
    save(rhythm, folder / "other/new.tbn");
    EXPECT_EQ(readBytes(folder / "old.tbn"), old);
    EXPECT_EQ(bankBlock(readBytes(folder / "other/new.tbn"), 1), makeWave(900, 3));
}

// Undo takes a layer's sound back as it was and puts it in again: two layers from a
// document's bank, the first taken out, a save, the first put back, a save. Each layer must
// keep its own sample however the bank was numbered in between; with one layer alone every
// save must still succeed.
TEST_F(DocumentSave, LayersPutBackAfterASaveKeepTheirOwnSamples) {
    for (const int layers : {2, 1}) {
        SCOPED_TRACE(layers);
        TestRhythm rhythm(1, 4, 4, 120, &resources);
        rhythm.addImported(folder / "a.wav");
        if (layers == 2) rhythm.addImported(folder / "b.wav");
        rhythm.addBuiltin("SNARE1");
        save(rhythm, folder / "song.tbn");
        rhythm.open(folder / "song.tbn");

        const clsTrack::Sound removed = rhythm.Tracks[0]->CurrentSound();
        std::unique_ptr<clsTrack> track = std::move(rhythm.Tracks[0]);
        const StripSettings strip = rhythm.Strips[0];
        rhythm.Tracks.erase(rhythm.Tracks.begin());
        rhythm.Strips.erase(rhythm.Strips.begin());
        save(rhythm, folder / "song.tbn");

        track->setSound(removed);
        rhythm.Tracks.insert(rhythm.Tracks.begin(), std::move(track));
        rhythm.Strips.insert(rhythm.Strips.begin(), strip);
        save(rhythm, folder / "song.tbn");
        save(rhythm, folder / "copy.tbn");
        for (const char* name : {"song.tbn", "copy.tbn"}) {
            const std::vector<uint8_t> bytes = readBytes(folder / name);
            EXPECT_EQ(get32(bytes, bankIndexOffset(bytes)), layers);
            EXPECT_EQ(bankBlock(bytes, 1), makeWave(900, 3)) << name;
            if (layers == 2) {
                EXPECT_EQ(bankBlock(bytes, 2), makeWave(1300, 4)) << name;
            }
        }
    }
}

}  // namespace
}  // namespace tabulon::testing
