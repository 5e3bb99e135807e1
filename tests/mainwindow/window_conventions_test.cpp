// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The conventions of the program's own window, driven from the keyboard and the mouse: the
// menu shortcuts, the review window's keys, the loop playing on under the layers' menus and
// the properties dialog, the selected layer's outline and the cells' tooltips on the loop
// display, the review window beside the main window, Solo as a toggle, the instrument
// menu's mark, the note list in time order, the typed tempo, the minimum window size and
// the hidden scroll bar.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "GroupCheck.h"
#include "LayerPanel.h"
#include "LoopDisplay.h"
#include "NewCheckBox.h"
#include "NoteEditMenu.h"
#include "ProposalCommands.h"
#include "Slider.h"
#include "SoundSelect.h"
#include "TempFolder.h"
#include "TrackController.h"
#include "Twips.h"
#include "WindowFixture.h"
#include "clsTrack.h"
#include "frmMutant.h"
#include "frmSongLayout.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

struct ActiveWindow {
    WindowUnderTest w;
    LayerPanel& panel;

    ActiveWindow() : panel(dynamic_cast<LayerPanel&>(w->Layers())) {
        w->show();
        w->activateWindow();
        QTest::qWaitForWindowActive(w.window.get());
    }
    frmMutant& review() { return w->Mutant(); }
    TrackController& strip(int layer) { return w->Layers().Strip(layer); }
    void addLayer(const char* key) {
        panel.SoundSelect1_ClickSelect(int16_t(panel.TCUpperBound()), key, key, true);
    }
    void keepProposal(int layer) {
        w->Layers().SelectLayer(layer);
        w->Proposals().AddNoteToLayer(layer);
        review().cmdKeepNote()->click();
    }
    bool activate(QWidget* window) {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }
};

// Closes the next modal dialog with Escape once it shows.
void closeNextDialog() {
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
}

}  // namespace

class WindowConventionsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }

    // Each menu command's shortcut is on its item and works from the keyboard.
    void menuShortcuts() {
        ActiveWindow a;
        QCOMPARE(a.w->mnuNew->shortcut(), QKeySequence("Ctrl+N"));
        QCOMPARE(a.w->mnuOpen->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(a.w->mnuSave->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(a.w->mnuSaveAs->shortcut(), QKeySequence("Ctrl+Shift+S"));
        QCOMPARE(a.w->mnuRecord->shortcut(), QKeySequence("Ctrl+E"));
        QCOMPARE(a.w->mnuExit->shortcut(), QKeySequence("Ctrl+Q"));

        QWidget* window = a.w.window.get();
        auto& requests = a.w.dialogs.requests;
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(requests.back().title, QString("Open Tabulon File"));
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(requests.back().title, QString("Save As Tabulon File"));
        QCOMPARE(requests.back().fileName, QString("untitled"));
        QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(requests.back().title, QString("Save As WAV File"));
        const size_t asked = requests.size();
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(requests.size(), asked + 1);

        bool newDialogShown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmSongLayout*>(QApplication::activeModalWidget());
            newDialogShown = dialog && dialog->windowTitle() == " Set Properties for New Rhythm";
            if (dialog) dialog->close();
        });
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(newDialogShown);
        QVERIFY(a.activate(window));

        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!a.w->isVisible());
    }

    // The review window's keys: M mutes and un-mutes, Return keeps, Escape cancels an edit
    // of an existing note, Delete deletes the note; the main window's Delete deletes the
    // note under review, and a layer only when no note is under review.
    void reviewKeys() {
        ActiveWindow a;
        a.addLayer("KICK1");
        a.w->Layers().SelectLayer(1);
        a.w->Proposals().AddNoteToLayer(1);
        QVERIFY(a.activate(&a.review()));
        QTest::keyClick(&a.review(), Qt::Key_M);
        QVERIFY(a.review().ncbMutantOff()->Value());
        QVERIFY(a.w->PosDisplay1().MutantsMuted());
        QTest::keyClick(&a.review(), Qt::Key_M);
        QVERIFY(!a.review().ncbMutantOff()->Value());
        QTest::keyClick(&a.review(), Qt::Key_Return);
        QVERIFY(!a.review().isVisible());
        QCOMPARE(a.strip(1).Track().NoteCount(), int16_t(1));
        const float volume = a.strip(1).Track().Note(1).Volume();

        a.w->NoteEdits().mnuNote_Click(0);
        QVERIFY(a.activate(&a.review()));
        Slider* slider = a.review().sldVolume();
        const int32_t before = slider->Val();
        slider->setVal(before == 90 ? 10 : 90);
        emit slider->changed(before);
        QVERIFY(a.strip(1).Track().Note(1).Volume() != volume);
        QTest::keyClick(&a.review(), Qt::Key_Escape);
        QVERIFY(!a.review().isVisible());
        QCOMPARE(a.strip(1).Track().Note(1).Volume(), volume);

        a.w->Layers().SelectLayer(1);

        a.w->Proposals().AddNoteToLayer(1);
        QVERIFY(a.activate(&a.review()));
        QTest::keyClick(&a.review(), Qt::Key_Delete);
        QVERIFY(!a.review().isVisible());
        QCOMPARE(a.strip(1).Track().NoteCount(), int16_t(1));

        a.w->Layers().SelectLayer(1);

        a.w->Proposals().AddNoteToLayer(1);
        QVERIFY(a.activate(a.w.window.get()));
        QTest::keyClick(a.w.window.get(), Qt::Key_Delete);
        QCOMPARE(a.strip(1).Track().NoteCount(), int16_t(1));
        QCOMPARE(a.w->Layers().LayerCount(), 1);
        QVERIFY(a.w.messages.texts.empty());
        QTest::keyClick(a.w.window.get(), Qt::Key_Delete);
        QCOMPARE(a.w.messages.texts.back(), std::string("Are you sure you want to delete layer no. 1?"));
        QCOMPARE(a.w->Layers().LayerCount(), 0);
    }

    // The loop plays on (the device keeps taking frames) while a layer's instrument menu,
    // its note list, its context menu or the properties dialog is open; a choice restarts
    // it from its start, and the properties dialog's Apply is heard at once.
    void loopPlaysOnUnderMenus() {
        TempFolder folder;
        const QString capture = QString::fromStdString(folder / "played.raw");
        qputenv("MIXCORE_AUDIO_CAPTURE", capture.toLocal8Bit());
        ActiveWindow a;
        a.addLayer("KICK1");
        a.keepProposal(1);
        a.w->cmdPlay->click();
        QVERIFY(a.w->bMasterPlaying());
        auto grows = [&] {
            const qint64 size = QFileInfo(capture).size();
            return waitFor([&] { return QFileInfo(capture).size() > size + 44100; });
        };

        QTest::mouseClick(a.strip(1).cmdSelect(), Qt::LeftButton);
        QMenu* instruments = a.w->SoundSelect1->BuiltInMenu();
        QVERIFY(instruments->isVisible());
        QCOMPARE(a.w->SoundSelect1->MarkedKey(), QString("KICK1"));
        QVERIFY(grows());
        instruments->findChild<QAction*>("mnuSNARE1")->trigger();
        instruments->hide();
        // The new instrument is heard on its own; the loop is started again by hand.
        a.w->cmdPlay->click();
        QVERIFY(a.w->bMasterPlaying());
        QVERIFY(grows());

        QTest::mouseClick(a.strip(1).cmdEditNotes(), Qt::LeftButton);
        QVERIFY(a.w->NoteEdits().mnuEditNotes()->isVisible());
        QVERIFY(grows());
        a.w->NoteEdits().mnuEditNotes()->hide();

        QTest::mouseRelease(a.strip(1).lblNumber(), Qt::RightButton);
        QVERIFY(a.panel.mnuTrackContext()->isVisible());
        QVERIFY(grows());
        a.panel.mnuTrackContext()->hide();

        bool playedInDialog = false, appliedHeard = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmSongLayout*>(QApplication::activeModalWidget());
            if (!dialog) return;
            playedInDialog = a.w->bMasterPlaying() && grows();
            dialog->spnTempo()->setValue(100);
            dialog->cmdApply()->click();
            appliedHeard = a.w->bMasterPlaying() && a.w->Song().Tempo() == 100 && grows();
            dialog->close();
        });
        a.w->mnuProperties->trigger();
        QVERIFY(playedInDialog);
        QVERIFY(appliedHeard);
        a.w->StopAll();
        qunsetenv("MIXCORE_AUDIO_CAPTURE");
    }

    // The selected layer's cells are outlined, repeats included; a cell's tooltip lists the
    // layers that sound there with their volumes.
    void outlineAndTooltips() {
        ActiveWindow a;
        a.addLayer("KICK1");
        a.addLayer("SNARE1");
        LoopDisplay& display = a.w->PosDisplay1();
        clsTrack& kick = a.strip(1).Track();
        clsTrack& snare = a.strip(2).Track();
        kick.AddNoteByPos(1, 1, 1, 0.8f, 0.0f, 1.0f, true, false, true, false, 0);  // every beat
        snare.AddNoteByPos(1, 2, 1, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
        a.w->Layers().SelectLayer(1);
        a.w->Layers().ResetLoopDisplay();
        const std::vector<int> beats{display.CellIndex(1, 1, 1), display.CellIndex(1, 2, 1),
                                     display.CellIndex(1, 3, 1), display.CellIndex(1, 4, 1)};
        QCOMPARE(display.OutlinedCells(), beats);
        QCOMPARE(display.CellToolTip(display.CellIndex(1, 2, 1)),
                 QString("Layer 1 (Kick Drum 1): volume 40%\nLayer 2 (Snare 1): volume 25%"));
        QCOMPARE(display.CellToolTip(display.CellIndex(1, 1, 2)), QString());

        QTest::mouseRelease(a.strip(2).lblName(), Qt::LeftButton);
        QCOMPARE(display.OutlinedCells(), std::vector<int>{display.CellIndex(1, 2, 1)});
        QTest::mouseClick(a.strip(1).ncbMuted(), Qt::LeftButton);
        QCOMPARE(display.CellToolTip(display.CellIndex(1, 2, 1)), QString("Layer 2 (Snare 1): volume 25%"));
    }

    // The review window goes beside the main window, clear of the loop display and the
    // selected strip; once the user has moved it, it stays where they put it, also in the
    // next run.
    void reviewWindowBesideTheMainWindow() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        {
            ActiveWindow a;
            a.w->move(screen.left() + 10, screen.top() + 10);
            a.addLayer("KICK1");
            a.w->Layers().SelectLayer(1);
            a.w->Proposals().AddNoteToLayer(1);
            const QRect main = a.w->frameGeometry();
            const QRect placed = a.review().frameGeometry();
            QVERIFY(screen.contains(placed));
            QVERIFY(!placed.intersects(main));
            QCOMPARE(placed.left(), main.right() + 1);
            a.review().cmdKeepNote()->click();

            const QPoint chosen(screen.left() + 30, screen.bottom() - 300);
            a.w->Layers().SelectLayer(1);
            a.w->Proposals().AddNoteToLayer(1);
            a.review().move(chosen);
            QVERIFY(a.review().UserPlaced());
            a.review().cmdKeepNote()->click();
            a.w->Layers().SelectLayer(1);
            a.w->Proposals().AddNoteToLayer(1);
            QCOMPARE(a.review().pos(), chosen);
            a.review().cmdKeepNote()->click();
        }
        ActiveWindow next;
        next.addLayer("KICK1");
        next.w->Layers().SelectLayer(1);
        next.w->Proposals().AddNoteToLayer(1);
        QVERIFY(next.review().UserPlaced());
        QCOMPARE(next.review().pos(), QPoint(screen.left() + 30, screen.bottom() - 300));
        next.review().cmdKeepNote()->click();
    }

    // Solo toggles; the note list is in time order; the tempo can be typed; the window keeps
    // room for the loop display and a strip; the scroll bar shows only with something to
    // scroll.
    void smallConventions() {
        ActiveWindow a;
        a.addLayer("KICK1");
        a.addLayer("SNARE1");
        a.addLayer("CHHAT1");
        QTest::mouseRelease(a.strip(2).lblNumber(), Qt::RightButton);
        a.panel.mnuTrackContext()->hide();
        a.panel.mnuSoloLayer()->trigger();
        QVERIFY(a.strip(1).Muted() && !a.strip(2).Muted() && a.strip(3).Muted());
        QTest::mouseRelease(a.strip(2).lblNumber(), Qt::RightButton);
        a.panel.mnuTrackContext()->hide();
        a.panel.mnuSoloLayer()->trigger();
        QVERIFY(!a.strip(1).Muted() && !a.strip(2).Muted() && !a.strip(3).Muted());

        clsTrack& kick = a.strip(1).Track();
        kick.AddNoteByPos(1, 3, 2, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
        kick.AddNoteByPos(1, 1, 4, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
        kick.AddNoteByPos(1, 3, 1, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
        a.w->NoteEdits().BuildNoteMenu(1);
        const auto& items = a.w->NoteEdits().mnuNote();
        QCOMPARE(items[0]->text(), QString("Beat: 1    Tick: 4"));
        QCOMPARE(items[1]->text(), QString("Beat: 3    Tick: 1"));
        QCOMPARE(items[2]->text(), QString("Beat: 3    Tick: 2"));
        a.w->Layers().SelectLayer(1);
        items[0]->trigger();
        QCOMPARE(kick.MutantNote(), &kick.Note(2));
        a.review().cmdKeepNote()->click();

        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<frmSongLayout*>(QApplication::activeModalWidget());
            if (!dialog) return;
            QSpinBox* tempo = dialog->spnTempo();
            QCOMPARE(tempo->minimum(), 80);
            QCOMPARE(tempo->maximum(), 160);
            tempo->selectAll();
            QTest::keyClicks(tempo, "96");
            QCOMPARE(dialog->sldTempo()->value(), 96);
            dialog->sldTempo()->setValue(150);
            QCOMPARE(tempo->value(), 150);
            dialog->close();
        });
        a.w->mnuProperties->trigger();

        const QSize minimum = a.w->minimumSize();
        QVERIFY(minimum.width() >= a.w->PosDisplay1().sizeHint().width());
        a.w->resize(1, 1);
        QVERIFY(waitFor([&] { return a.w->size() == minimum; }));
        const LoopDisplay& display = a.w->PosDisplay1();
        QVERIFY(a.w->picLayout->contentsRect().contains(display.geometry()));
        QVERIFY(a.w->picTracks->height() >= px(375) + a.w->picTrackHeader->height());
        QVERIFY(a.w->scrTracks->isVisible());
        a.w->resize(minimum.width(), minimum.height() + px(375) * 6);
        QVERIFY(waitFor([&] { return !a.w->scrTracks->isVisible(); }));
    }
};

QTEST_MAIN(WindowConventionsTest)
#include "window_conventions_test.moc"
