// Saving replaces a document only once the new version is complete, through a temporary
// file of its own that no failure leaves behind, and afterwards the layers that came from
// a document's sample bank point into the new document. A failed save names the document
// and the cause the system gives.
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

    void save(TestRhythm& rhythm, const std::string& target, const std::string& previous) {
        std::vector<LayerToSave> layers = rhythm.layersToSave();
        SaveDocument(target, previous, rhythm.content(layers), progress);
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
    save(rhythm, folder / "song.tbn", folder / "song.tbn");
    rhythm.Info.setTitle("second version");
    save(rhythm, folder / "song.tbn", folder / "song.tbn");
    save(rhythm, folder / "copy.tbn", folder / "song.tbn");
    EXPECT_THAT(folder.names(),
                ElementsAre("TBRT4427.tmp", "TBRT4428.tmp", "TBRT4429.tmp", "a.wav", "b.wav", "copy.tbn", "song.tbn"));
    for (const std::string& name : users) EXPECT_EQ(readBytes(folder / name), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));

    TestRhythm reopened(1, 4, 4, 120, &resources);
    reopened.open(folder / "song.tbn");
    EXPECT_EQ(reopened.Info.Title().substr(0, 14), "second version");
}

TEST_F(DocumentSave, FailedSaveLeavesThePreviousDocumentUntouched) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    save(rhythm, folder / "song.tbn", folder / "song.tbn");
    const std::vector<uint8_t> before = readBytes(folder / "song.tbn");

    rhythm.addImported(folder / "b.wav");
    std::remove((folder / "b.wav").c_str());  // the source of a new layer is gone
    try {
        save(rhythm, folder / "song.tbn", folder / "song.tbn");
        ADD_FAILURE() << "the save succeeded without its sample";
    } catch (const DocumentError& e) {
        EXPECT_STREQ(e.what(), ("cannot read the sample " + folder / "b.wav" + ": No such file or directory").c_str());
    }
    EXPECT_EQ(readBytes(folder / "song.tbn"), before);
    EXPECT_THAT(folder.names(), ElementsAre("a.wav", "song.tbn"));
    EXPECT_FALSE(progress.Active()) << "the progress of the failed save is still shown";
}

// Saves the system refuses: each names the document, never the temporary file, with the
// cause the system gives; the previous document stays and no temporary file is left.
TEST_F(DocumentSave, RefusedSaveNamesTheDocumentAndTheCause) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    save(rhythm, folder / "song.tbn", folder / "song.tbn");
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
            save(rhythm, refusal.target, folder / "song.tbn");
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
    save(rhythm, folder / "other/new.tbn", folder / "old.tbn");
    EXPECT_EQ(readBytes(folder / "old.tbn"), old);
    EXPECT_EQ(bankBlock(readBytes(folder / "other/new.tbn"), 1), makeWave(900, 3));
}

// Two layers from a document's bank, the first deleted, then two saves: the remaining
// layer must keep its own sample, which needs its bank reference renumbered after the first.
TEST_F(DocumentSave, LayersFromTheBankTakeTheirNewNumbersAfterASave) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    rhythm.addImported(folder / "b.wav");
    rhythm.addBuiltin("SNARE1");
    save(rhythm, folder / "song.tbn", folder / "song.tbn");
    EXPECT_EQ(rhythm.Tracks[0]->BankIndex(), 0) << "layers imported from disk keep reading their files";

    rhythm.open(folder / "song.tbn");
    ASSERT_EQ(rhythm.Tracks[1]->BankIndex(), 2);
    rhythm.Tracks.erase(rhythm.Tracks.begin());
    rhythm.Strips.erase(rhythm.Strips.begin());

    save(rhythm, folder / "song.tbn", folder / "song.tbn");
    EXPECT_EQ(rhythm.Tracks[0]->BankIndex(), 1);
    EXPECT_EQ(rhythm.Tracks[1]->BankIndex(), 0) << "a built-in layer has no bank entry";
    save(rhythm, folder / "song.tbn", folder / "song.tbn");

    std::vector<uint8_t> bytes = readBytes(folder / "song.tbn");
    EXPECT_EQ(get32(bytes, bankIndexOffset(bytes)), 1);
    EXPECT_EQ(bankBlock(bytes, 1), makeWave(1300, 4));
}

}  // namespace
}  // namespace tabulon::testing
