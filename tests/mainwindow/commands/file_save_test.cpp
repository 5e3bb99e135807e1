// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Save and Save As through the window stand-in: the dialogs they show, the remembered
// folder, the samples a document carries across saves, and the previous document kept
// intact by a save that fails, which says why.
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <optional>

#include "DocumentBytes.h"
#include "DocumentHostDouble.h"
#include "FileCommands.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "WaveImages.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

QString q(const std::string& path) { return QString::fromStdString(path); }
QString folderWithSeparator(const TempFolder& dir) { return q(dir.path().string()) + '/'; }

}  // namespace

class FileSaveTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }

    // The first Save of an untitled rhythm asks for a name even without Save As; the next
    // one does not. Neither leaves a temporary file beside the document.
    void firstSaveAsksForANameAndTheNextDoesNot() {
        TempFolder dir;
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addBuiltin("KICK3");
        host.saved = false;

        const QString target = q(dir / "beat.tbn");
        host.answered.willSave(target);
        QVERIFY(files.SaveFile(false));
        QCOMPARE(host.answered.requests.size(), size_t(1));
        const FileDialogRequest& asked = host.answered.requests.front();
        QCOMPARE(asked.title, QString("Save As Tabulon File"));
        QCOMPARE(asked.filter, QString("Tabulon File (*.tbn)"));
        QCOMPARE(asked.fileName, QString("untitled"));
        QCOMPARE(asked.folder, QString());  // nothing remembered: the dialog's own default

        QCOMPARE(files.CurrentFile(), target);
        QVERIFY(!files.IsUntitled());
        QVERIFY(host.bFileSaved());
        QCOMPARE(host.Window()->windowTitle(), QString("Tabulon - beat.tbn"));
        QCOMPARE(QSettings("Tabulonia", "Tabulonia").value("RecentPaths/LastSaved").toString(),
                 folderWithSeparator(dir));
        QCOMPARE(dir.names(), std::vector<std::string>{"beat.tbn"});

        host.saved = false;
        QVERIFY(files.SaveFile(false));
        QCOMPARE(host.answered.requests.size(), size_t(1));
        QVERIFY(host.bFileSaved());
        QCOMPARE(dir.names(), std::vector<std::string>{"beat.tbn"});
        QCOMPARE(get32(readBytes(dir / "beat.tbn"), 538), 1);

        // Save As offers the document's own name in its own folder.
        host.answered.willSave(QString());
        QVERIFY(!files.SaveFile(true));
        QCOMPARE(host.answered.requests.back().fileName, QString("beat.tbn"));
        QCOMPARE(host.answered.requests.back().folder, folderWithSeparator(dir));
        QCOMPARE(files.CurrentFile(), target);
    }

    // A save restores the loop as it was: playing loops play again from the first beat.
    void saveRestartsALoopThatPlayed() {
        TempFolder dir;
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.StartMaster(1, 1, 1);
        host.answered.willSave(q(dir / "a.tbn"));
        QVERIFY(files.SaveFile(false));
        QVERIFY(host.playing);
        QCOMPARE(host.lastStart.bar, int16_t(1));

        host.answered.willSave(QString());  // cancelled
        host.saved = false;
        QVERIFY(!files.SaveFile(true));
        QVERIFY(host.playing);
        QVERIFY(!host.bFileSaved());
        QVERIFY(host.Window()->isEnabled());
    }

    // Save As to another folder takes the samples of layers read from the open document out
    // of that document (their WAV files are gone), leaving it unchanged. Deleting the first
    // of the two layers afterwards, the remaining one keeps its own sample through two more
    // saves, although its bank number changes under it.
    void samplesTravelFromDocumentToDocument() {
        TempFolder first;
        TempFolder second;
        const std::vector<uint8_t> waveA = makeWave(3000, 1);
        const std::vector<uint8_t> waveB = makeWave(4000, 2);
        writeBytes(first / "a.wav", waveA);
        writeBytes(first / "b.wav", waveB);

        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addWaveFile(q(first / "a.wav"));
        host.addWaveFile(q(first / "b.wav"));
        host.saved = false;
        host.answered.willSave(q(first / "one.tbn"));
        QVERIFY(files.SaveFile(false));
        files.OpenFile(q(first / "one.tbn"));
        QCOMPARE(host.docLayers.LayerCount(), 2);
        std::filesystem::remove(first / "a.wav");
        std::filesystem::remove(first / "b.wav");
        const std::vector<uint8_t> before = readBytes(first / "one.tbn");

        host.answered.willSave(q(second / "two.tbn"));
        QVERIFY(files.SaveFile(true));
        QCOMPARE(files.CurrentFile(), q(second / "two.tbn"));
        QCOMPARE(QSettings("Tabulonia", "Tabulonia").value("RecentPaths/LastSaved").toString(),
                 folderWithSeparator(second));
        QCOMPARE(readBytes(first / "one.tbn"), before);
        std::vector<uint8_t> two = readBytes(second / "two.tbn");
        QCOMPARE(bankBlock(two, 1), waveA);
        QCOMPARE(bankBlock(two, 2), waveB);
        QCOMPARE(second.names(), std::vector<std::string>{"two.tbn"});

        host.docLayers.deleteLayer(1);
        for (int save = 1; save <= 2; ++save) {
            host.saved = false;
            QVERIFY(files.SaveFile(false));
            two = readBytes(second / "two.tbn");
            QCOMPARE(get32(two, bankIndexOffset(two)), 1);
            QCOMPARE(bankBlock(two, 1), waveB);
        }
        QCOMPARE(second.names(), std::vector<std::string>{"two.tbn"});
    }

    // A save that fails while the new version is written (the disk fills up) says so once,
    // naming the file and the cause: the previous document stays byte for byte, no
    // temporary file stays, the progress is gone, the rhythm still counts as unsaved and the
    // window works again. A layer's WAV file that has gone meanwhile is no failure: the
    // sound is in memory.
    void failedSaveKeepsThePreviousDocument() {
        TempFolder dir;
        writeBytes(dir / "kept.wav", makeWave(2000, 3));
        writeBytes(dir / "gone.wav", makeWave(2000, 4));
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addWaveFile(q(dir / "kept.wav"));
        host.answered.willSave(q(dir / "doc.tbn"));
        QVERIFY(files.SaveFile(false));
        const std::vector<uint8_t> before = readBytes(dir / "doc.tbn");

        host.addWaveFile(q(dir / "gone.wav"));
        std::filesystem::remove(dir / "gone.wav");
        host.saved = false;
        host.StartMaster(1, 1, 1);
        std::optional<FileSizeLimit> full(std::in_place, int64_t(before.size()) + 100);
        QVERIFY(!files.SaveFile(false));
        QCOMPARE(readBytes(dir / "doc.tbn"), before);
        QCOMPARE(dir.names(), (std::vector<std::string>{"doc.tbn", "kept.wav"}));
        QVERIFY(!host.bFileSaved());
        QVERIFY(host.playing);
        QVERIFY(host.Window()->isEnabled());
        QVERIFY(!host.StatusBar1().Active());
        QCOMPARE(host.messages.texts.size(), size_t(1));
        QCOMPARE(QString::fromStdString(host.messages.texts[0]),
                 "The rhythm could not be saved.\ncannot write " + q(dir / "doc.tbn") + ": File too large");
        QCOMPARE(host.messages.titles[0], std::string("Tabulon"));

        // Save As over the same document fails the same way.
        host.answered.willSave(q(dir / "doc.tbn"));
        QVERIFY(!files.SaveFile(true));
        QCOMPARE(readBytes(dir / "doc.tbn"), before);
        QCOMPARE(files.CurrentFile(), q(dir / "doc.tbn"));
        QCOMPARE(host.messages.texts.size(), size_t(2));

        full.reset();
        QVERIFY(files.SaveFile(false));
        QCOMPARE(bankBlock(readBytes(dir / "doc.tbn"), 2), makeWave(2000, 4));
    }

    // A document with another name (a hard link) is saved, and the user learns that the
    // other name keeps the previous version; its permissions stay as they were.
    void hardLinkedDocumentIsSavedAndSaysSo() {
        TempFolder dir;
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addBuiltin("KICK3");
        host.answered.willSave(q(dir / "doc.tbn"));
        QVERIFY(files.SaveFile(false));
        std::filesystem::permissions(dir / "doc.tbn", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::filesystem::create_hard_link(dir / "doc.tbn", dir / "other.tbn");
        host.addBuiltin("SNARE1");
        host.saved = false;
        QVERIFY(files.SaveFile(false));
        QCOMPARE(host.messages.texts.size(), size_t(1));
        QCOMPARE(QString::fromStdString(host.messages.texts[0]),
                 "The rhythm is saved, but " + q(dir / "doc.tbn") +
                     " had 1 other name(s) (hard links), which keep the previous version.");
        QCOMPARE(get32(readBytes(dir / "doc.tbn"), 538), 2);
        QCOMPARE(get32(readBytes(dir / "other.tbn"), 538), 1);
        QCOMPARE(std::filesystem::status(dir / "doc.tbn").permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // Save As where nothing can be written (inside a plain file, under /proc) and a save
    // that fills the disk: one message naming the chosen file and the system's cause; the
    // rhythm keeps its name and unsaved flag, and "Saving rhythm..." does not stay.
    void refusedTargetIsReported() {
        TempFolder dir;
        writeBytes(dir / "plain", {'x'});
        writeBytes(dir / "tone.wav", makeWave(3000, 2));
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addWaveFile(q(dir / "tone.wav"));
        host.answered.willSave(q(dir / "doc.tbn"));
        QVERIFY(files.SaveFile(false));
        const std::vector<uint8_t> before = readBytes(dir / "doc.tbn");
        host.saved = false;

        struct Refusal {
            QString target;
            bool saveAs;
            const char* cause;
        };
        const Refusal refusals[] = {
            {q(dir / "plain/doc.tbn"), true, "Not a directory"},
            {"/proc/tabulon-doc.tbn", true, "No such file or directory"},
            {q(dir / "doc.tbn"), false, "File too large"},
        };
        for (const Refusal& refusal : refusals) {
            host.messages.texts.clear();
            if (refusal.saveAs) host.answered.willSave(refusal.target);
            {
                std::optional<FileSizeLimit> full;
                if (!refusal.saveAs) full.emplace(1000);
                QVERIFY(!files.SaveFile(refusal.saveAs));
            }
            QCOMPARE(host.messages.texts.size(), size_t(1));
            QCOMPARE(QString::fromStdString(host.messages.texts[0]),
                     "The rhythm could not be saved.\ncannot write " + refusal.target + ": " + refusal.cause);
            QVERIFY(!host.StatusBar1().Active());
            QVERIFY(!host.bFileSaved());
            QCOMPARE(files.CurrentFile(), q(dir / "doc.tbn"));
            QCOMPARE(host.Window()->windowTitle(), QString("Tabulon - doc.tbn"));
        }
        QCOMPARE(readBytes(dir / "doc.tbn"), before);
        QCOMPARE(dir.names(), (std::vector<std::string>{"doc.tbn", "plain", "tone.wav"}));
    }

    // The unsaved-changes question: Yes saves (and a cancelled save stops the caller), No
    // goes on, Cancel stops.
    void unsavedQuestionAnswers() {
        TempFolder dir;
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        QVERIFY(files.NoUnSaved());
        QVERIFY(host.messages.texts.empty());

        host.saved = false;
        host.messages.answer = MessageAnswer::Yes;
        host.answered.willSave(QString());
        QVERIFY(!files.NoUnSaved());
        host.answered.willSave(q(dir / "yes.tbn"));
        QVERIFY(files.NoUnSaved());
        QVERIFY(std::filesystem::exists(dir / "yes.tbn"));

        host.saved = false;
        host.messages.answer = MessageAnswer::No;
        QVERIFY(files.NoUnSaved());
        host.messages.answer = MessageAnswer::Cancel;
        QVERIFY(!files.NoUnSaved());
        QCOMPARE(host.messages.texts.size(), size_t(4));
    }
};

QTEST_MAIN(FileSaveTest)
#include "file_save_test.moc"
