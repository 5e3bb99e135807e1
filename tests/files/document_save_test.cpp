// Saving replaces a document only once the new version is complete, and afterwards the
// layers that came from a document's sample bank point into the new document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DocumentBytes.h"
#include "DocumentError.h"
#include "DocumentSave.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"

namespace tabulon::testing {
namespace {

using ::testing::ElementsAre;

class DocumentSave : public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngineAsAtStartUp();
        writeBytes(folder / "a.wav", makeWave(900, 3));
        writeBytes(folder / "b.wav", makeWave(1300, 4));
    }

    void save(TestRhythm& rhythm, const std::string& target, SaveKind kind, const std::string& previous) {
        std::vector<LayerToSave> layers = rhythm.layersToSave();
        SaveDocument(target, kind, previous, rhythm.content(layers), progress);
    }

    TempFolder folder;
    TestWaveResources resources;
    RecordingProgress progress;
};

TEST_F(DocumentSave, TemporaryFilesAreNamedByKindAndNotLeftBehind) {
    EXPECT_STREQ(temporaryNameFor(SaveKind::FirstSave), "TBRT4429.tmp");
    EXPECT_STREQ(temporaryNameFor(SaveKind::SaveAs), "TBRT4428.tmp");
    EXPECT_STREQ(temporaryNameFor(SaveKind::Save), "TBRT4427.tmp");

    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    save(rhythm, folder / "song.tbn", SaveKind::FirstSave, folder / "song.tbn");
    rhythm.Info.setTitle("second version");
    save(rhythm, folder / "song.tbn", SaveKind::Save, folder / "song.tbn");
    EXPECT_THAT(folder.names(), ElementsAre("a.wav", "b.wav", "song.tbn"));

    TestRhythm reopened(1, 4, 4, 120, &resources);
    reopened.open(folder / "song.tbn");
    EXPECT_EQ(reopened.Info.Title().substr(0, 14), "second version");
}

TEST_F(DocumentSave, FailedSaveLeavesThePreviousDocumentUntouched) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    save(rhythm, folder / "song.tbn", SaveKind::FirstSave, folder / "song.tbn");
    const std::vector<uint8_t> before = readBytes(folder / "song.tbn");

    rhythm.addImported(folder / "b.wav");
    std::remove((folder / "b.wav").c_str());  // the source of a new layer is gone
    EXPECT_THROW(save(rhythm, folder / "song.tbn", SaveKind::Save, folder / "song.tbn"), DocumentError);
    EXPECT_EQ(readBytes(folder / "song.tbn"), before);
    EXPECT_THAT(folder.names(), ElementsAre("a.wav", "song.tbn"));
}

TEST_F(DocumentSave, SaveAsElsewhereCopiesSamplesFromTheOldDocument) {
    TestRhythm rhythm(1, 4, 4, 120, &resources);
    rhythm.addImported(folder / "a.wav");
    rhythm.save(folder / "old.tbn");
    std::remove((folder / "a.wav").c_str());
    rhythm.open(folder / "old.tbn");
    const std::vector<uint8_t> old = readBytes(folder / "old.tbn");

    std::filesystem::create_directory(folder.path() / "other");
    save(rhythm, folder / "other/new.tbn", SaveKind::SaveAs, folder / "old.tbn");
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
    save(rhythm, folder / "song.tbn", SaveKind::FirstSave, folder / "song.tbn");
    EXPECT_EQ(rhythm.Tracks[0]->BankIndex(), 0) << "layers imported from disk keep reading their files";

    rhythm.open(folder / "song.tbn");
    ASSERT_EQ(rhythm.Tracks[1]->BankIndex(), 2);
    rhythm.Tracks.erase(rhythm.Tracks.begin());
    rhythm.Strips.erase(rhythm.Strips.begin());

    save(rhythm, folder / "song.tbn", SaveKind::Save, folder / "song.tbn");
    EXPECT_EQ(rhythm.Tracks[0]->BankIndex(), 1);
    EXPECT_EQ(rhythm.Tracks[1]->BankIndex(), 0) << "a built-in layer has no bank entry";
    save(rhythm, folder / "song.tbn", SaveKind::Save, folder / "song.tbn");

    std::vector<uint8_t> bytes = readBytes(folder / "song.tbn");
    EXPECT_EQ(get32(bytes, bankIndexOffset(bytes)), 1);
    EXPECT_EQ(bankBlock(bytes, 1), makeWave(1300, 4));
}

}  // namespace
}  // namespace tabulon::testing
