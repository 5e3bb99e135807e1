// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Export &MIDI...": what it writes is the export of the rhythm as the panel holds it (muted
// strips left out), the save dialog's texts, the remembered folder, and a failed write that
// leaves the file already there as it was and says so.
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include "FileSizeLimit.h"
#include "HostDouble.h"
#include "MidiExport.h"
#include "MidiExportCommand.h"
#include "MidiFileReader.h"
#include "SampleDocuments.h"
#include "TempFolder.h"
#include "WaveImages.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

QString native(const std::string& path) { return QDir::toNativeSeparators(QString::fromStdString(path)); }

QString lastExported() { return QSettings("Tabulonia", "Tabulonia").value("RecentPaths/LastExported").toString(); }

clsTrack& layerOf(HostDouble& host, const char* key) { return host.layers.Strip(host.addLayer(key)).Track(); }

// A two-bar rhythm with three layers: a kick, a muted snare and a hihat in every bar.
void buildRhythm(HostDouble& host) {
    host.setStructure(2, 4, 4, 96);
    host.Info().setTitle("Two bars");
    host.Info().setCopyright("(c) the test");
    clsTrack& kick = layerOf(host, "KICK1");
    kick.AddNoteByPos(1, 1, 1, 0.9f, 0.0f, 1.0f, true, false, false, false, 0);
    kick.AddNoteByPos(2, 3, 2, 0.6f, -0.5f, 1.0f, false, false, false, false, 0);
    clsTrack& snare = layerOf(host, "SNARE1");
    snare.AddNoteByPos(1, 2, 1, 0.8f, 0.0f, 1.0f, true, false, false, false, 0);
    host.layers.Strip(2).setMuted(true);
    snare.setIsAdded(false);
    clsTrack& hihat = layerOf(host, "CHHAT1");
    hihat.AddNoteByPos(1, 1, 3, 0.4f, 0.3f, 1.0f, true, false, true, false, 0);
}

}  // namespace

class MidiExportCommandTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setUpEngineAsAtStartUp(); }
    void init() { QSettings("Tabulonia", "Tabulonia").remove("RecentPaths"); }

    void writesTheExportOfTheLayersAsThePanelHoldsThem();
    void dialogProposesTheDocumentsNameAndRemembersTheFolder();
    void cancelledDialogWritesNothing();
    void failedWriteLeavesTheOldFileAndSaysSo();
    void menuItemSitsUnderTheRecordCommand();
};

void MidiExportCommandTest::writesTheExportOfTheLayersAsThePanelHoldsThem() {
    TempFolder folder;
    HostDouble host;
    buildRhythm(host);
    host.playing = true;
    MidiExportCommand command(host, [] { return QStringLiteral("untitled.tbn"); });

    host.dialogs.willSave(native(folder / "groove.mid"));
    QVERIFY(command.Run());

    // The same rhythm handed to the export directly, the muted snare marked as muted.
    clsTrack& kick = host.layers.Strip(1).Track();
    clsTrack& snare = host.layers.Strip(2).Track();
    clsTrack& hihat = host.layers.Strip(3).Track();
    StripSettings heard, muted;
    muted.Muted = true;
    const std::vector<LayerToSave> layers{{&kick, heard}, {&snare, muted}, {&hihat, heard}};
    exportDocumentMidi(host.Song(), host.Info(), layers, folder / "direct.mid");
    const std::vector<uint8_t> written = readBytes(folder / "groove.mid");
    QVERIFY(written == readBytes(folder / "direct.mid"));

    const MidiFile file = readMidiFile(written);
    QCOMPARE(file.tracks.size(), size_t(3));  // tempo track, kick, hihat
    QCOMPARE(QString::fromStdString(file.tracks[1].events.front().text()), QStringLiteral("Kick Drum 1"));
    QCOMPARE(QString::fromStdString(file.tracks[2].events.front().text()), QStringLiteral("Closed Hihat 1"));
    QVERIFY(host.messages.texts.empty());
    // The export reads the model only: the loop plays on.
    QCOMPARE(host.stops, 0);
    QVERIFY(host.playing);
}

void MidiExportCommandTest::dialogProposesTheDocumentsNameAndRemembersTheFolder() {
    TempFolder first, second;
    HostDouble host;
    buildRhythm(host);
    QString document = native("/rhythms/my.beat.tbn");
    MidiExportCommand command(host, [&] { return document; });

    host.dialogs.willSave(native(first / "one.mid"));
    QVERIFY(command.Run());
    QCOMPARE(host.dialogs.requests.size(), size_t(1));
    const FileDialogRequest& request = host.dialogs.requests[0];
    QCOMPARE(request.title, QStringLiteral("Export MIDI File"));
    QCOMPARE(request.filter, QStringLiteral("Standard MIDI File (*.mid)"));
    QCOMPARE(request.fileName, QStringLiteral("my.mid"));
    QCOMPARE(request.folder, QString());  // nothing remembered: the dialog's own default
    QCOMPARE(lastExported(), native(first.path().string()) + QDir::separator());

    // The next export starts where the last one went, and proposes the current name.
    document = QStringLiteral("untitled.tbn");
    host.dialogs.willSave(native(second / "two.mid"));
    QVERIFY(command.Run());
    QCOMPARE(host.dialogs.requests[1].folder, native(first.path().string()) + QDir::separator());
    QCOMPARE(host.dialogs.requests[1].fileName, QStringLiteral("untitled.mid"));
    QCOMPARE(lastExported(), native(second.path().string()) + QDir::separator());
}

void MidiExportCommandTest::cancelledDialogWritesNothing() {
    TempFolder folder;
    HostDouble host;
    buildRhythm(host);
    QSettings("Tabulonia", "Tabulonia").setValue("RecentPaths/LastExported", native(folder.path().string()) + "/");
    MidiExportCommand command(host, [] { return QStringLiteral("untitled.tbn"); });

    QVERIFY(!command.Run());  // no answer queued: the dialog is cancelled
    QCOMPARE(host.dialogs.requests.size(), size_t(1));
    QVERIFY(folder.names().empty());
    QCOMPARE(lastExported(), native(folder.path().string()) + "/");
    QVERIFY(host.messages.texts.empty());
}

void MidiExportCommandTest::failedWriteLeavesTheOldFileAndSaysSo() {
    TempFolder folder;
    HostDouble host;
    buildRhythm(host);
    const std::vector<uint8_t> old{'o', 'l', 'd'};
    writeBytes(folder / "groove.mid", old);
    MidiExportCommand command(host, [] { return QStringLiteral("untitled.tbn"); });

    host.dialogs.willSave(native(folder / "groove.mid"));
    bool written = true;
    {
        FileSizeLimit limit;
        written = command.Run();
    }
    QVERIFY(!written);
    QVERIFY(readBytes(folder / "groove.mid") == old);
    QVERIFY(folder.names() == std::vector<std::string>{"groove.mid"});  // no temporary file left
    QCOMPARE(host.messages.texts.size(), size_t(1));
    QCOMPARE(host.messages.buttons[0], MessageButtons::OKWarning);
    QCOMPARE(QString::fromStdString(host.messages.titles[0]), QStringLiteral("Tabulon"));
    QVERIFY(QString::fromStdString(host.messages.texts[0]).startsWith("The MIDI file could not be written."));
    QVERIFY(QString::fromStdString(host.messages.texts[0]).contains(QString::fromStdString(folder / "groove.mid")));

    // Once writing works again, the same command replaces the file.
    host.dialogs.willSave(native(folder / "groove.mid"));
    QVERIFY(command.Run());
    QVERIFY(readBytes(folder / "groove.mid") != old);
}

void MidiExportCommandTest::menuItemSitsUnderTheRecordCommand() {
    HostDouble host;
    QMenu file;
    file.addAction("&New");
    file.addSeparator();
    QAction* record = file.addAction("&Record (Export)");
    file.addSeparator();
    file.addAction("Rhythm &Properties");
    MidiExportCommand command(host, [] { return QStringLiteral("untitled.tbn"); });
    QAction* item = command.addMenuItem(file, record);

    QCOMPARE(item->text(), QStringLiteral("Export &MIDI..."));
    const QList<QAction*> actions = file.actions();
    QCOMPARE(actions.indexOf(item), actions.indexOf(record) + 1);
    // Choosing it runs the command: the dialog is shown (and cancelled here).
    item->trigger();
    QCOMPARE(host.dialogs.requests.size(), size_t(1));
    QCOMPARE(host.dialogs.requests[0].title, QStringLiteral("Export MIDI File"));
}

QTEST_MAIN(MidiExportCommandTest)
#include "midi_export_command_test.moc"
