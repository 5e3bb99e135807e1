// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The loop plays on through every question, file dialog and menu, and after a cancel or a
// change that leaves the rhythm in place; only what replaces the rhythm stops it.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <vector>

#include "FileCommands.h"
#include "LayerPanel.h"
#include "TrackController.h"
#include "WindowFixture.h"
#include "frmSongLayout.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// A playing window with one layer that records whether the loop played each time it asked.
struct PlayingWindow {
    // Declared before panel because the constructor binds panel through w, and members are built
    // in the order they are declared.
    WindowUnderTest w;
    LayerPanel& panel;
    std::vector<bool> playingWhenAsked;

    // The layer goes in before the onAsk hooks are set, so a question raised while the window is
    // being set up is not recorded. One hook serves message boxes and file dialogs alike; it
    // captures this, so a PlayingWindow must stay where it was built. StartMaster comes last, so
    // that each case begins with the loop running.
    PlayingWindow() : panel(dynamic_cast<LayerPanel&>(w->Layers())) {
        w->show();
        addLayer("KICK1");
        w.messages.onAsk = [this] { playingWhenAsked.push_back(w->bMasterPlaying()); };
        w.dialogs.onAsk = w.messages.onAsk;
        w->StartMaster(1, 1, 1);
    }
    // The upper bound as index asks for a new layer; the instrument case below passes 1 instead,
    // to change the layer already there.
    void addLayer(const char* key) { panel.SoundSelect1_ClickSelect(int16_t(panel.TCUpperBound()), key, key, true); }
    // An empty record gives true, so the caller has to check separately that a question came up at
    // all.
    bool alwaysPlayedWhenAsked() const {
        for (bool playing : playingWhenAsked)
            if (!playing) return false;
        return true;
    }
};

// Runs act on the rhythm properties dialog once it shows, then closes it if still open.
void whenDialogShows(const std::function<void(frmSongLayout&)>& act) {
    // The timer fires once an event loop runs, which here is the dialog's own. Call this before
    // the click that opens the dialog, since that click returns only after the dialog has closed.
    // act is copied into the lambda because it runs after this function has returned.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<frmSongLayout*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(*dialog);
        // An act that clicked OK has already closed the dialog. In the other cases it must be
        // closed here, or the click that opened it would not return.
        if (dialog->isVisible()) dialog->reject();
    });
}

}  // namespace

class WindowLoopPlaysOnTest : public QObject {
    Q_OBJECT
private slots:
    void questionsAndDialogsLeaveTheLoopPlaying() {
        QTemporaryDir folder;
        struct Case {
            const char* name;
            bool unsaved;
            std::function<void(PlayingWindow&)> act;
            // True when a message box or file dialog is expected. The rhythm properties dialog
            // does not go through the onAsk hooks, so "New dialog cancelled" has false here.
            bool asks;
        };
        const std::vector<Case> cases = {
            {"Open, file dialog cancelled", false, [](PlayingWindow& p) { p.w->Files().OpenFile(FileCommands::kNoFile); },
             true},
            {"Open, unsaved question cancelled", true,
             [](PlayingWindow& p) {
                 p.w.messages.answer = MessageAnswer::Cancel;
                 p.w->Files().OpenFile(FileCommands::kNoFile);
             },
             true},
            {"Save As cancelled", false, [](PlayingWindow& p) { p.w->Files().SaveFile(true); }, true},
            {"Save As to a file", true,
             [&folder](PlayingWindow& p) {
                 p.w.dialogs.willSave(folder.filePath("kept.tbn"));
                 // A failed QVERIFY leaves only this lambda; the checks in the loop below still
                 // run for the case.
                 QVERIFY(p.w->Files().SaveFile(true));
             },
             true},
            {"Record cancelled", false, [](PlayingWindow& p) { p.w->cmdRecord->click(); }, true},
            {"Record to a file", false,
             [&folder](PlayingWindow& p) {
                 p.w.dialogs.willSave(folder.filePath("loop.wav"));
                 p.w->cmdRecord->click();
                 QVERIFY(QFile::exists(folder.filePath("loop.wav")));
             },
             true},
            {"quit question cancelled", true,
             [](PlayingWindow& p) {
                 p.w.messages.answer = MessageAnswer::Cancel;
                 QVERIFY(!p.w->close());
             },
             true},
            {"New dialog cancelled", false,
             [](PlayingWindow& p) {
                 // Starts as false, so the check after the click also fails if the dialog never
                 // appears.
                 bool playingInDialog = false;
                 whenDialogShows([&](frmSongLayout&) { playingInDialog = p.w->bMasterPlaying(); });
                 p.w->cmdNew->click();
                 QVERIFY(playingInDialog);
             },
             false},
            {"New, unsaved question cancelled", true,
             [](PlayingWindow& p) {
                 p.w.messages.answer = MessageAnswer::Cancel;
                 whenDialogShows([](frmSongLayout& dialog) { QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton); });
                 p.w->cmdNew->click();
             },
             true},
            {"layer deletion declined", false,
             [](PlayingWindow& p) {
                 p.w.messages.answer = MessageAnswer::No;
                 p.panel.DeleteLayer(-1);
                 QCOMPARE(p.w->Layers().LayerCount(), 1);
             },
             true},
            {"instrument of a layer changed", false,
             [](PlayingWindow& p) { p.panel.SoundSelect1_ClickSelect(1, "SNARE1", "SNARE1", true); }, false},
            {"new layer started", false, [](PlayingWindow& p) { p.addLayer("CHHAT1"); }, false},
        };
        for (const Case& c : cases) {
            // A fresh window for each case, so that prepared answers, the unsaved flag and the
            // recorded states do not carry over.
            PlayingWindow p;
            if (c.unsaved) p.w->setFileSaved(false);
            c.act(p);
            QVERIFY2(p.w->bMasterPlaying(), c.name);
            // The two flags must differ: with asks true the record needs at least one entry, with
            // asks false it must be empty.
            QVERIFY2(p.playingWhenAsked.empty() != c.asks, c.name);
            QVERIFY2(p.alwaysPlayedWhenAsked(), c.name);
        }
    }

    // What replaces the rhythm stops the loop: a new one starts silent.
    void newRhythmStopsTheLoop() {
        PlayingWindow p;
        p.w.messages.answer = MessageAnswer::No;  // the layer added is not kept
        whenDialogShows([](frmSongLayout& dialog) { QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton); });
        p.w->cmdNew->click();
        // Zero shows that the new rhythm took over, as the constructor had added one layer.
        QCOMPARE(p.w->Layers().LayerCount(), 0);
        QVERIFY(!p.w->bMasterPlaying());
    }
};

QTEST_MAIN(WindowLoopPlaysOnTest)
#include "window_loop_plays_on_test.moc"
