// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The properties dialog as the window opens it: New makes a rhythm of the chosen shape,
// tempo and texts; "Rhythm &Properties" changes the current one; Help shows topic 30.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "DocumentHostDouble.h"
#include "FileCommands.h"
#include "LoopInfo.h"
#include "PropertiesCommand.h"
#include "clsTrack.h"
#include "mixcore.h"
#include "frmSongLayout.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// Runs act on the properties dialog once it shows, and closes it if act left it open.
void whenDialogShows(const std::function<void(frmSongLayout&)>& act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<frmSongLayout*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
}

std::vector<int32_t> masterLoop() {
    std::vector<int32_t> loop(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(loop.data(), int32_t(loop.size()));
    return loop;
}

// Types a swing into the dialog's box as a user does and presses OK.
void typeSwing(frmSongLayout& dialog, const QString& percent) {
    dialog.spnSwing()->setFocus();
    dialog.spnSwing()->selectAll();
    QTest::keyClicks(dialog.spnSwing(), percent);
    QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
}

}  // namespace

class PropertiesCommandTest : public QObject {
    Q_OBJECT

private slots:
    void newRhythmThroughTheDialog() {
        DocumentHostDouble host;
        host.Song().LoadMetronome();
        FileCommands files(host);
        files.NewFileOnStart();
        host.addBuiltin("KICK3");
        PropertiesCommand properties(host, files);
        host.StartMaster(1, 1, 1);

        QString caption;
        whenDialogShows([&](frmSongLayout& dialog) {
            caption = dialog.windowTitle();
            QVERIFY(dialog.cmdOK()->isEnabled());
            QVERIFY(dialog.cmdApply()->isHidden());
            dialog.cmbBars()->setCurrentIndex(1);  // 2
            dialog.sldTempo()->setValue(140);
            dialog.txtTitle()->setText("Fresh");
            QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
        });
        properties.NewCommand();
        QCOMPARE(caption, QString(" Set Properties for New Rhythm"));
        QCOMPARE(host.docLayers.LayerCount(), 0);
        QCOMPARE(host.Song().Bars(), int16_t(2));
        QCOMPARE(host.Song().Tempo(), int16_t(140));
        QCOMPARE(host.Info().Title(), std::string("Fresh"));
        QCOMPARE(host.Info().Copyright(), LoopInfo().Copyright());  // the current year
        QCOMPARE(host.tempoInfo, QString("Tempo  :  140"));
        QCOMPARE(host.titleInfo, QString("Title  :  \"Fresh\""));
        QVERIFY(host.bFileSaved());
        QVERIFY(files.IsUntitled());
        QVERIFY(!host.playing);  // New leaves the loop stopped
    }

    // Declining at the unsaved-changes question closes the dialog and changes nothing.
    void newDeclinedKeepsTheRhythm() {
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addBuiltin("KICK3");
        host.Info().setTitle("Kept");
        host.saved = false;
        host.messages.answer = MessageAnswer::Cancel;
        PropertiesCommand properties(host, files);
        bool closed = false;
        whenDialogShows([&](frmSongLayout& dialog) {
            dialog.txtTitle()->setText("Lost");
            QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
            closed = !dialog.isVisible();
        });
        properties.NewCommand();
        QVERIFY(closed);
        QCOMPARE(host.docLayers.LayerCount(), 1);
        QCOMPARE(host.Info().Title(), std::string("Kept"));
        QVERIFY(!host.bFileSaved());
    }

    // Change mode: nothing to apply at first; a new title applied keeps the structure,
    // shows the trimmed title, marks the rhythm changed; Help shows topic 30 and leaves
    // the dialog open; the loop plays again when the dialog closes.
    void changeTheCurrentRhythm() {
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        QVERIFY(files.NewFile(90, 4, 3, 3));
        host.addBuiltin("KICK3");
        host.docLayers.Strip(1).Track().AddNoteByPos(4, 3, 3, 0.8f, 0.0f, 1.0f, false, false, false, false, 0);
        host.Info().setTitle("  Old title   ");
        PropertiesCommand properties(host, files);
        host.StartMaster(1, 1, 1);
        const int startsBefore = host.starts;

        whenDialogShows([&](frmSongLayout& dialog) {
            QCOMPARE(dialog.windowTitle(), QString(" Change Rhythm Properties"));
            QCOMPARE(dialog.txtTitle()->text(), QString("Old title"));
            QCOMPARE(dialog.cmbBars()->currentText(), QString("4"));
            QCOMPARE(dialog.sldTempo()->value(), 90);
            QVERIFY(!dialog.cmdOK()->isEnabled());
            QVERIFY(!dialog.cmdApply()->isEnabled());
            QVERIFY(host.playing);  // the loop plays on under the dialog

            QTest::mouseClick(dialog.cmdHelp(), Qt::LeftButton);
            QCOMPARE(host.helpContexts, std::vector<int>{30});
            QVERIFY(dialog.isVisible());

            dialog.txtTitle()->setText(" New title ");
            QVERIFY(dialog.cmdApply()->isEnabled());
            const int layoutsBefore = host.layouts;
            QTest::mouseClick(dialog.cmdApply(), Qt::LeftButton);
            QVERIFY(!dialog.cmdApply()->isEnabled());
            QVERIFY(dialog.cmdOK()->isEnabled());
            QVERIFY(host.layouts > layoutsBefore);
            QCOMPARE(host.titleInfo, QString("Title  :  \"New title\""));
            QCOMPARE(host.Info().Title(), std::string(" New title "));
            QVERIFY(!host.bFileSaved());
            QCOMPARE(host.Song().Bars(), int16_t(4));
            QCOMPARE(host.Song().Tempo(), int16_t(90));
            QCOMPARE(host.docLayers.Strip(1).Track().NoteCount(), int16_t(1));
            QVERIFY(host.playing);  // Apply restarted it with the change
            QCOMPARE(host.starts, startsBefore + 1);

            dialog.cmbBars()->setCurrentIndex(1);  // 2 bars: the note on bar 4 folds to bar 2
            QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
        });
        properties.PropertiesCommandClick();
        QCOMPARE(host.Song().Bars(), int16_t(2));
        QCOMPARE(host.docLayers.Strip(1).Track().Note(1).RootBar(), int16_t(2));
        QVERIFY(host.playing);
        QCOMPARE(host.starts, startsBefore + 2);  // once for each Apply (OK applies too)
    }

    // Swing: the box shows the rhythm's swing; a new one moves every note on ticks 2 and 4
    // late by that share of a tick and puts every other note back on the grid, in the loop
    // too, and marks the rhythm changed; a swing of 0 gives the straight loop back.
    void swingTheCurrentRhythm() {
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addBuiltin("CHHAT1");
        clsTrack& hihat = host.docLayers.Strip(1).Track();
        for (int16_t beat = 1; beat <= 4; ++beat)
            for (int16_t tick = 1; tick <= 4; ++tick)
                hihat.AddNoteByPos(1, beat, tick, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
        const std::vector<int32_t> straight = masterLoop();
        hihat.SetNoteFeel(hihat.Note(1), -0.1f);
        host.saved = true;
        PropertiesCommand properties(host, files);

        int shown = -1;
        whenDialogShows([&](frmSongLayout& dialog) {
            shown = dialog.spnSwing()->value();
            QVERIFY(dialog.spnSwing()->isEnabled());
            typeSwing(dialog, "33");
        });
        properties.PropertiesCommandClick();
        QCOMPARE(shown, 0);
        for (const auto& note : hihat.ExistingNotes())
            QCOMPARE(note->NormPos(), note->Tick() % 2 == 0 ? 0.33f : 0.0f);
        QVERIFY(masterLoop() != straight);
        QVERIFY(!host.bFileSaved());

        whenDialogShows([&](frmSongLayout& dialog) {
            shown = dialog.spnSwing()->value();
            typeSwing(dialog, "0");
        });
        properties.PropertiesCommandClick();
        QCOMPARE(shown, 33);
        QCOMPARE(masterLoop(), straight);
    }

    // Hats repeating every tick swing on their off-tick repeats, and the dialog shows it.
    void swingHatsRepeatingEveryTick() {
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        host.addBuiltin("CHHAT1");
        clsTrack& hihat = host.docLayers.Strip(1).Track();
        clsNoteInfo& hats = hihat.AddNoteByPos(1, 1, 1, 0.5f, 0.0f, 1.0f, true, false, true, true, 0);
        const std::vector<int32_t> straight = masterLoop();
        PropertiesCommand properties(host, files);

        int shown = -1;
        whenDialogShows([&](frmSongLayout& dialog) { typeSwing(dialog, "30"); });
        properties.PropertiesCommandClick();
        QCOMPARE(hats.RepeatSwing(), int16_t(30));
        QVERIFY(masterLoop() != straight);
        whenDialogShows([&](frmSongLayout& dialog) { shown = dialog.spnSwing()->value(); });
        properties.PropertiesCommandClick();
        QCOMPARE(shown, 30);
    }

    // A new rhythm of 4 ticks a beat takes a swing, which its first notes get.
    void newRhythmWithSwing() {
        DocumentHostDouble host;
        FileCommands files(host);
        files.NewFileOnStart();
        PropertiesCommand properties(host, files);
        bool offered = false;
        whenDialogShows([&](frmSongLayout& dialog) {
            offered = dialog.spnSwing()->isEnabled();
            typeSwing(dialog, "25");
        });
        properties.NewCommand();
        QVERIFY(offered);
        QCOMPARE(files.Swing(), int16_t(25));
        int shown = -1;
        whenDialogShows([&](frmSongLayout& dialog) { shown = dialog.spnSwing()->value(); });
        properties.PropertiesCommandClick();
        QCOMPARE(shown, 25);
    }
};

QTEST_MAIN(PropertiesCommandTest)
#include "properties_command_test.moc"
