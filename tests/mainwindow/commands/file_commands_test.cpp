// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// New, Open, Save and Save As against the window stand-in: the rhythm they leave, what they
// ask, the caption, the remembered folders and what lands on disk.
#include <QSettings>
#include <QTest>

#include "DocumentHostDouble.h"
#include "FileCommands.h"
#include "LoopInfo.h"

using namespace tabulon;
using namespace tabulon::testing;

class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }

    void startUpGivesTheFirstRhythm() {
        DocumentHostDouble host;
        host.Song().LoadMetronome();
        host.saved = false;  // no question may be asked at start-up
        host.addBuiltin("KICK3");
        FileCommands files(host);
        files.NewFileOnStart();

        QVERIFY(host.messages.texts.empty());
        QCOMPARE(host.Window()->windowTitle(), QString("Tabulon - untitled.tbn"));
        QCOMPARE(files.CurrentFile(), QString("untitled.tbn"));
        QVERIFY(files.IsUntitled());
        QVERIFY(host.bFileSaved());
        QCOMPARE(host.Song().Tempo(), int16_t(120));
        QCOMPARE(host.Song().Bars(), int16_t(1));
        QCOMPARE(host.Song().BeatsPerBar(), int16_t(4));
        QCOMPARE(host.Song().TicksPerBeat(), int16_t(4));
        QCOMPARE(host.PosDisplay1().Bars(), int16_t(1));
        QCOMPARE(host.PosDisplay1().Beats(), int16_t(4));
        QCOMPARE(host.PosDisplay1().Ticks(), int16_t(4));
        QVERIFY(host.clicksChecked);
        QVERIFY(host.Song().MetronomeOn());
        QCOMPARE(host.Song().MetroVolume(), 0.075f);
        QCOMPARE(host.docLayers.LayerCount(), 0);
        QCOMPARE(host.reverbItem, WindowHost::kReverbOff);
        QCOMPARE(host.presetIndex, int16_t(0));
        QCOMPARE(host.reverbToolTip, QString("Reverb (1 Tick Delay)"));
        QVERIFY(!host.randomNoteEnabled);
        QCOMPARE(host.tempoInfo, QString("Tempo  :  120"));
        QVERIFY(!host.playing);
        QVERIFY(host.Window()->isEnabled());
    }

    // New resets the options a document carries: clicks on (pasted into the new loop also
    // when the item was already checked), both note options off, reverb off at preset 0.
    void newRhythmResetsTheOptions() {
        DocumentHostDouble host;
        host.Song().LoadMetronome();
        FileCommands files(host);
        host.clicksChecked = true;
        host.normalNotes = true;
        host.singleNotes = true;
        host.RunReverbItem(2);
        QVERIFY(files.NewFile(100, 2, 3, 3));
        QVERIFY(host.clicksChecked);
        QVERIFY(host.Song().MetronomeOn());
        QVERIFY(!host.normalNotes);
        QVERIFY(!host.singleNotes);
        QCOMPARE(host.reverbItem, WindowHost::kReverbOff);
        QCOMPARE(host.presetIndex, int16_t(0));
        QCOMPARE(host.reverbToolTip, QString("Reverb (1 Tick Delay)"));
        QCOMPARE(host.Song().Tempo(), int16_t(100));
        QCOMPARE(host.Song().Bars(), int16_t(2));
        QCOMPARE(host.PosDisplay1().Ticks(), int16_t(3));
    }

    // The question guards New: Cancel changes nothing, No goes on without saving.
    void unsavedQuestionGuardsNew() {
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addBuiltin("SNARE1");
        host.saved = false;
        host.messages.answer = MessageAnswer::Cancel;
        QVERIFY(!files.NewFile(120, 4, 4, 4));
        QCOMPARE(host.messages.texts.back(),
                 std::string("Your rhythm has not been saved.  Do you wish to save it now?"));
        QCOMPARE(host.messages.titles.back(), std::string("Tabulon"));
        QVERIFY(host.messages.buttons.back() == MessageButtons::YesNoCancel);
        QCOMPARE(host.docLayers.LayerCount(), 1);
        QCOMPARE(host.Song().Bars(), int16_t(1));

        host.messages.answer = MessageAnswer::No;
        QVERIFY(files.NewFile(120, 4, 4, 4));
        QCOMPARE(host.docLayers.LayerCount(), 0);
        QCOMPARE(host.Song().Bars(), int16_t(4));
        QVERIFY(host.bFileSaved());
    }
};

QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
