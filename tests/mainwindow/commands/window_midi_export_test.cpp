// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Export &MIDI..." in the window: under the record command in the File menu, proposing the
// current document's name, writing the export of the window's own rhythm and layers.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include "MidiExport.h"
#include "TempFolder.h"
#include "TrackController.h"
#include "WaveImages.h"
#include "WindowFixture.h"
#include "clsTrack.h"

using namespace tabulon;
using namespace tabulon::testing;

// Drives the MIDI export through a real window with its dialogs and messages answered by the
// fixture. One test checks the menu entry; the other builds a layer directly on the window's
// track, triggers the action and compares the file with a direct call of the exporter on the same
// song, info and track.
class WindowMidiExportTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function, so a folder remembered by one test cannot reach
    // the next.
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }

    void itemSitsUnderTheRecordCommand() {
        WindowUnderTest w;
        QVERIFY(w->mnuExportMidi != nullptr);
        QCOMPARE(w->mnuExportMidi->text(), QStringLiteral("Export &MIDI..."));
        const QList<QAction*> file = w->mnuFile->actions();
        // A missing export item gives index -1, which can never equal the right side, at least 0,
        // so absence fails here too.
        QCOMPARE(file.indexOf(w->mnuExportMidi), file.indexOf(w->mnuRecord) + 1);
    }

    void writesTheWindowsRhythm() {
        TempFolder folder;
        WindowUnderTest w;
        w->Info().setTitle("From the window");
        TrackController& strip = w->Layers().AddLayer();
        clsTrack& kick = strip.Track();
        kick.setSongStructure(&w->Song());
        QVERIFY(kick.LoadTrackWave("KICK1", true));
        strip.setLoaded(true);
        kick.AddNoteByPos(1, 1, 1, 0.8f, 0.0f, 1.0f, true, false, false, false, 0);
        kick.AddNoteByPos(1, 3, 1, 0.8f, 0.0f, 1.0f, true, false, false, false, 0);

        // The answer is queued before the trigger because the dialog is asked while the action
        // runs.
        w.dialogs.willSave(QDir::toNativeSeparators(QString::fromStdString(folder / "window.mid")));
        w->mnuExportMidi->trigger();

        QCOMPARE(w.dialogs.requests.size(), size_t(1));
        QCOMPARE(w.dialogs.requests[0].title, QStringLiteral("Export MIDI File"));
        QCOMPARE(w.dialogs.requests[0].fileName, QStringLiteral("untitled.mid"));
        // The strip's controls were never touched, so default settings stand for it in the direct
        // export.
        const std::vector<LayerToSave> layers{{&kick, StripSettings{}}};
        exportDocumentMidi(w->Song(), w->Info(), layers, folder / "direct.mid");
        QVERIFY(readBytes(folder / "window.mid") == readBytes(folder / "direct.mid"));
        // The folder is kept with its trailing separator, without the file name: /tmp/x/window.mid
        // leaves /tmp/x/.
        QCOMPARE(QSettings("Tabulonia", "Tabulonia").value("RecentPaths/LastExported").toString(),
                 QDir::toNativeSeparators(QString::fromStdString(folder.path().string())) + QDir::separator());
        QVERIFY(w.messages.texts.empty());
    }
};

QTEST_MAIN(WindowMidiExportTest)
#include "window_midi_export_test.moc"
