// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Undo and redo on the program's own window: random sequences of edits made as a user makes
// them (instruments, proposals kept, discarded, moved and adjusted, old notes edited and
// deleted, mutes, solo, sliders, layers deleted, reverb, beat clicks, rhythm properties,
// sound shapes) are undone back to the exact master loop, reverb and document bytes of the
// start and redone to those of the end; the Edit menu names the step; saving marks the
// place where the unsaved mark clears.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <functional>
#include <random>
#include <vector>

#include "DocumentBytes.h"
#include "FileCommands.h"
#include "GroupCheck.h"
#include "LayerPanel.h"
#include "LoopDisplay.h"
#include "NewCheckBox.h"
#include "NoteEditMenu.h"
#include "ProposalCommands.h"
#include "SampleDocuments.h"
#include "ShapeCommand.h"
#include "ShapeDialog.h"
#include "Slider.h"
#include "StatusBar.h"
#include "TempFolder.h"
#include "TrackController.h"
#include "UndoHistory.h"
#include "WaveImages.h"
#include "WindowFixture.h"
#include "clsReverbMonitor.h"
#include "clsTrack.h"
#include "frmMutant.h"
#include "frmSongLayout.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

const char* const kKeys[] = {"KICK1", "SNARE1", "CHHAT1", "CONGHI1", "COWBELL", "RIM1"};

// What undo must give back exactly: the master loop, the reverb buffer built from it with
// the reverb's state, and the bytes of the document the window would save.
struct RhythmSnapshot {
    std::vector<int32_t> master;
    std::vector<int32_t> reverb;
    bool reverbOn = false;
    int16_t reverbIndex = 0;
    QByteArray document;
    std::vector<int> notes;  // per layer, notes under review included
    bool operator==(const RhythmSnapshot&) const = default;
};

std::vector<int32_t> copied(int32_t (*copy)(int32_t*, int32_t)) {
    std::vector<int32_t> values(size_t(copy(nullptr, 0)));
    copy(values.data(), int32_t(values.size()));
    return values;
}

struct UndoWindow {
    WindowUnderTest w;
    TempFolder folder;
    LayerPanel& panel;

    UndoWindow() : panel(dynamic_cast<LayerPanel&>(w->Layers())) { w->show(); }

    RhythmSnapshot snapshot() {
        w->StopAll();
        RhythmSnapshot s;
        s.master = copied(&copy_master_buffer);
        w->ReverbMonitor().UpdateReverb(w->StatusBar1(), w->Song().UnitDelay());
        s.reverb = copied(&copy_reverb_buffer);
        s.reverbOn = w->ReverbSwitchedOn();
        s.reverbIndex = w->ReverbPresetIndex();
        for (int layer = 1; layer <= w->Layers().LayerCount(); ++layer)
            s.notes.push_back(w->Layers().Strip(layer).Track().NoteCount());
        const QString path = QString::fromStdString(folder / "snapshot.tbn");
        w->Files().SaveLoop(path);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) s.document = file.readAll();
        QFile::remove(path);
        return s;
    }

    int layers() { return w->Layers().LayerCount(); }
    TrackController& strip(int layer) { return w->Layers().Strip(layer); }
    frmMutant& review() { return w->Mutant(); }

    void chooseInstrument(int16_t index, const char* key) { panel.SoundSelect1_ClickSelect(index, key, key, true); }
    void addLayer(const char* key) { chooseInstrument(int16_t(panel.TCUpperBound()), key); }

    // A user's drag of a slider that ends on a new value.
    static void drag(Slider* slider, int value) {
        const int32_t before = slider->Val();
        if (before == value) return;
        slider->setVal(value);
        emit slider->changed(before);
    }

    void undoAll() {
        while (w->History().Stack().canUndo()) w->mnuUndo->trigger();
    }
    void redoAll() {
        while (w->History().Stack().canRedo()) w->mnuRedo->trigger();
    }
};

}  // namespace

class WindowUndoTest : public QObject {
    Q_OBJECT

    // One random edit of the kinds a user makes, drawn from rng.
    void randomEdit(UndoWindow& u, std::mt19937& rng) {
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        const int layers = u.layers();
        int kind = layers == 0 ? 0 : pick(15);
        if (kind == 0 && layers >= 4) kind = 1;
        const int layer = layers > 0 ? pick(layers) + 1 : 0;
        switch (kind) {
        case 0:
            u.addLayer(kKeys[pick(6)]);
            break;
        case 1: case 2: case 3: {  // a proposal, adjusted and kept, or discarded
            if (u.strip(layer).Muted()) return;
            u.w->Layers().SelectLayer(layer);
            u.w->Proposals().AddNoteToLayer(layer);
            UndoWindow::drag(u.review().sldVolume(), pick(101));
            if (pick(2)) UndoWindow::drag(u.review().sldPan(), pick(201) - 100);
            if (pick(2)) UndoWindow::drag(u.review().sldFeel(), pick(101) - 50);
            if (pick(2) && u.w->Song().Bars() > 1) QTest::mouseClick(u.review().chkAllBars(), Qt::LeftButton);
            if (pick(2)) {
                LoopDisplay& display = u.w->PosDisplay1();
                const int cell = pick(int(display.NoteCounts().size()));
                QTest::mouseClick(&display, Qt::LeftButton, {}, display.CellGeometry(cell).center());
            }
            QTest::mouseClick(kind == 3 ? u.review().cmdDestroyNote() : u.review().cmdKeepNote(), Qt::LeftButton);
            break;
        }
        case 4: {  // an old note edited, or deleted
            TrackController& strip = u.strip(layer);
            if (strip.Muted() || strip.NoteCount() == 0) return;
            u.w->Layers().SelectLayer(layer);
            u.w->NoteEdits().mnuNote_Click(pick(strip.NoteCount()));
            if (pick(3) == 0) {
                QTest::mouseClick(u.review().cmdDestroyNote(), Qt::LeftButton);
            } else {
                UndoWindow::drag(u.review().sldVolume(), pick(101));
                if (pick(2)) UndoWindow::drag(u.review().sldFeel(), pick(101) - 50);
                QTest::mouseClick(u.review().cmdKeepNote(), Qt::LeftButton);
            }
            break;
        }
        case 5:
            QTest::mouseClick(u.strip(layer).ncbMuted(), Qt::LeftButton);
            break;
        case 6:
            QTest::mouseRelease(u.strip(layer).lblNumber(), Qt::RightButton);
            u.panel.mnuTrackContext()->hide();
            u.panel.mnuSoloLayer()->trigger();
            break;
        case 7:
            QTest::mouseClick(pick(2) ? u.w->cmdMuteAll : u.w->cmdAllOn, Qt::LeftButton);
            break;
        case 8:
            UndoWindow::drag(pick(2) ? u.strip(layer).sldVolume() : u.strip(layer).sldPan(), pick(101) - (pick(2) ? 0 : 50));
            break;
        case 9:
            u.chooseInstrument(u.panel.TrackControls()[size_t(layer - 1)], kKeys[pick(6)]);
            break;
        case 10:
            u.panel.DeleteLayer(u.panel.TrackControls()[size_t(layer - 1)]);
            break;
        case 11: {
            const int item = pick(4);
            (item == 3 ? u.w->mnuNoReverb : u.w->mnuReverb[size_t(item)])->trigger();
            break;
        }
        case 12:
            u.w->mnuClicks->trigger();
            break;
        case 13: {  // rhythm properties: a new shape and tempo, applied with OK
            const int bars = pick(3), beats = pick(3), ticks = pick(2), tempo = 80 + pick(81);
            QTimer::singleShot(0, [=] {
                auto* dialog = qobject_cast<frmSongLayout*>(QApplication::activeModalWidget());
                if (!dialog) return;
                dialog->cmbBars()->setCurrentIndex(bars);
                dialog->cmbBeats()->setCurrentIndex(beats);
                dialog->cmbTicks()->setCurrentIndex(ticks);
                dialog->sldTempo()->setValue(tempo);
                // An unchanged rhythm leaves OK greyed out: the user cancels then.
                QTest::mouseClick(dialog->cmdOK()->isEnabled() ? dialog->cmdOK() : dialog->cmdCancel(), Qt::LeftButton);
            });
            u.w->mnuProperties->trigger();
            break;
        }
        case 14: {  // the layer's sound shaped: a slider or two moved, then OK
            u.panel.Shaping().Open(u.strip(layer), layer);
            ShapeDialog* dialog = u.panel.Shaping().Dialog();
            Slider* const sliders[] = {dialog->sldLength(), dialog->sldDistortion(), dialog->sldChorus(),
                                       dialog->sldNoiseReduction()};
            UndoWindow::drag(sliders[pick(4)], 5 + pick(96));
            if (pick(2)) UndoWindow::drag(sliders[pick(4)], 5 + pick(96));
            QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
            break;
        }
        }
    }

private slots:
    // The session's generator is seeded too, so that each run proposes the same notes.
    void initTestCase() { qputenv("TABULON_SEED", "4242"); }
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }

    // The key property: from any state reached by edits, undoing all of them gives back the
    // start exactly and redoing all of them the end, for several fixed seeds.
    void randomEditsUndoAndRedoExactly_data() {
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("seed 7") << 7u;
        QTest::newRow("seed 2024") << 2024u;
        QTest::newRow("seed 91") << 91u;
    }
    void randomEditsUndoAndRedoExactly() {
        QFETCH(unsigned, seed);
        UndoWindow u;
        std::mt19937 rng(seed);
        // A start with something in it: two layers with kept notes, recorded before the
        // history is cleared by a save.
        u.addLayer("KICK1");
        u.addLayer("SNARE1");
        for (int i = 0; i < 3; ++i) {
            u.w->Layers().SelectLayer(1 + i % 2);
            u.w->Proposals().AddNoteToLayer(1 + i % 2);
            QTest::mouseClick(u.review().cmdKeepNote(), Qt::LeftButton);
        }
        const RhythmSnapshot start = u.snapshot();
        const int startIndex = u.w->History().Stack().index();

        // Each step undone and redone at once gives back the rhythm before and after it.
        for (int step = 0; step < 40; ++step) {
            const RhythmSnapshot before = u.snapshot();
            const int index = u.w->History().Stack().index();
            randomEdit(u, rng);
            if (u.w->History().Stack().index() == index) continue;
            const RhythmSnapshot after = u.snapshot();
            const QString what = u.w->History().Stack().undoText();
            u.w->mnuUndo->trigger();
            // An undone discard has put the proposal under review again; the rhythm is the
            // one before the proposal once the review is resolved.
            if (what == "Discard Proposal") {
                QVERIFY(u.review().isVisible());
                u.w->DealWithMe();
            }
            QVERIFY2(u.snapshot() == before, qPrintable(QString("undo of step %1, %2").arg(step).arg(what)));
            u.w->mnuRedo->trigger();
            QVERIFY2(u.snapshot() == after, qPrintable(QString("redo of step %1, %2").arg(step).arg(what)));
        }
        QVERIFY(!u.review().isVisible());
        const RhythmSnapshot end = u.snapshot();
        QVERIFY(u.w->History().Stack().index() > startIndex);

        while (u.w->History().Stack().index() > startIndex) u.w->mnuUndo->trigger();
        // When the first step was a discard, its undo has put the proposal under review again.
        if (u.review().isVisible()) u.w->DealWithMe();
        QVERIFY(u.snapshot() == start);
        u.redoAll();
        QVERIFY(u.snapshot() == end);
        u.undoAll();
        QCOMPARE(u.layers(), 0);
        QVERIFY(u.w->bFileSaved());
    }

    // The Edit menu sits between File and Layer and names the step it undoes or redoes,
    // greyed when there is none; the keys are Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y.
    void editMenuNamesTheStep() {
        UndoWindow u;
        u.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(u.w.window.get()));
        const QList<QAction*> menus = u.w->menuBar()->actions();
        QCOMPARE(menus.at(1)->text(), QString("&Edit"));
        QCOMPARE(menus.at(2)->text(), QString("&Layer"));
        QVERIFY(!u.w->mnuUndo->isEnabled());
        QCOMPARE(u.w->mnuUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(u.w->mnuRedo->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}));

        u.addLayer("KICK1");
        QCOMPARE(u.w->mnuUndo->text(), QString("&Undo New Layer"));
        u.w->mnuClicks->trigger();
        QCOMPARE(u.w->mnuUndo->text(), QString("&Undo Beat-Clicks Off"));
        QVERIFY(!u.w->mnuClicks->isChecked());

        QTest::keyClick(u.w.window.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(u.w->mnuClicks->isChecked());
        QVERIFY(u.w->ncbMetro->Value());
        QCOMPARE(u.w->mnuRedo->text(), QString("&Redo Beat-Clicks Off"));
        QTest::keyClick(u.w.window.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!u.w->mnuClicks->isChecked());
        QTest::keyClick(u.w.window.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(u.w.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!u.w->mnuClicks->isChecked());
    }

    // A solo changes what is heard, never the mutes the user set: a save during a solo
    // stores the user's mutes, undo and redo bring the solo back over them, and a kept note
    // or a deleted layer leaves them as they were.
    void aSoloNeverReachesTheDocument() {
        UndoWindow u;
        u.addLayer("KICK1");
        u.addLayer("SNARE1");
        u.addLayer("CHHAT1");
        QTest::mouseClick(u.strip(2).ncbMuted(), Qt::LeftButton);  // the user's own mute
        const auto boxes = [&] {
            QList<bool> muted;
            for (int layer = 1; layer <= u.layers(); ++layer) muted << u.strip(layer).Muted();
            return muted;
        };
        const RhythmSnapshot users = u.snapshot();

        QTest::mouseClick(u.strip(1).cmdSolo(), Qt::LeftButton);
        QCOMPARE(boxes(), (QList<bool>{false, true, true}));
        QCOMPARE(u.snapshot().document, users.document);
        u.w->mnuUndo->trigger();
        QVERIFY(!u.strip(1).Soloed());
        QCOMPARE(boxes(), (QList<bool>{false, true, false}));
        QVERIFY(u.snapshot() == users);
        u.w->mnuRedo->trigger();
        QVERIFY(u.strip(1).Soloed());
        QCOMPARE(boxes(), (QList<bool>{false, true, true}));
        QCOMPARE(u.snapshot().document, users.document);

        u.w->Layers().SelectLayer(1);
        u.w->Proposals().AddNoteToLayer(1);
        QTest::mouseClick(u.review().cmdKeepNote(), Qt::LeftButton);
        QVERIFY(u.strip(1).Soloed());
        QCOMPARE(boxes(), (QList<bool>{false, true, true}));
        const RhythmSnapshot kept = u.snapshot();

        // The soloed layer deleted: the solo ends and the others are as the user set them.
        u.panel.DeleteLayer(u.panel.TrackControls()[0]);
        QCOMPARE(boxes(), (QList<bool>{true, false}));
        QVERIFY(!u.strip(1).Soloed() && !u.strip(2).Soloed());
        u.w->mnuUndo->trigger();
        QVERIFY(u.strip(1).Soloed());
        QCOMPARE(boxes(), (QList<bool>{false, true, true}));
        QVERIFY(u.snapshot() == kept);
        QTest::mouseClick(u.strip(1).cmdSolo(), Qt::LeftButton);
        QCOMPARE(boxes(), (QList<bool>{false, true, false}));
    }

    // Duplicate, Move Up and Down and Rename from their keys, each one step: the copy sounds
    // as its layer right below it, the selection goes with a moved layer, and undo gives back
    // the very bytes before each step, redo those after. A name a document cannot keep is
    // refused with the reason and changes nothing.
    void layerCommandsAreOneStepEach() {
        UndoWindow u;
        u.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(u.w.window.get()));
        u.addLayer("KICK1");
        u.addLayer("SNARE1");
        u.addLayer("CHHAT1");
        u.w->Layers().SelectLayer(1);
        u.w->Proposals().AddNoteToLayer(1);
        QTest::mouseClick(u.review().cmdKeepNote(), Qt::LeftButton);
        UndoWindow::drag(u.strip(1).sldVolume(), 30);
        QTest::mouseClick(u.strip(3).ncbMuted(), Qt::LeftButton);
        u.w->Layers().SelectLayer(1);
        const auto names = [&] {
            QStringList shown;
            for (int layer = 1; layer <= u.layers(); ++layer) shown << u.strip(layer).ShownName();
            return shown;
        };
        const QStringList n = names();
        const auto rename = [&](const QString& typed) {
            QTimer::singleShot(0, [typed] {
                if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                    dialog->setTextValue(typed);
                    dialog->accept();
                }
            });
            QTest::keyClick(u.w.window.get(), Qt::Key_F2);
        };
        const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods) {
            // Shortcuts reach the active window only; a closed dialog may have left none.
            u.w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(u.w.window.get()));
            QTest::keyClick(u.w.window.get(), k, mods);
        };
        const struct {
            std::function<void()> act;
            QString step;
            QStringList names;
            int selected;
        } steps[] = {
            {[&] { key(Qt::Key_D, Qt::ControlModifier); }, "Duplicate Layer 1", {n[0], n[0], n[1], n[2]}, 2},
            {[&] { key(Qt::Key_Down, Qt::ControlModifier); }, "Move Layer 2 Down", {n[0], n[1], n[0], n[2]}, 3},
            {[&] { key(Qt::Key_Down, Qt::ControlModifier); }, "Move Layer 3 Down", {n[0], n[1], n[2], n[0]}, 4},
            {[&] { rename(QStringLiteral("  Low Kick ")); }, "Rename Layer 4", {n[0], n[1], n[2], "Low Kick"}, 4},
            {[&] { key(Qt::Key_Up, Qt::ControlModifier); }, "Move Layer 4 Up", {n[0], n[1], "Low Kick", n[2]}, 3},
        };
        for (const auto& s : steps) {
            const RhythmSnapshot before = u.snapshot();
            const QStringList namesBefore = names();
            s.act();
            QCOMPARE(u.w->History().Stack().undoText(), s.step);
            QCOMPARE(names(), s.names);
            QCOMPARE(u.w->Layers().SelectedLayer(), s.selected);
            const RhythmSnapshot after = u.snapshot();
            u.w->mnuUndo->trigger();
            QVERIFY2(u.snapshot() == before, qPrintable(s.step));
            QCOMPARE(names(), namesBefore);
            u.w->mnuRedo->trigger();
            QVERIFY2(u.snapshot() == after, qPrintable(s.step));
            QCOMPARE(names(), s.names);
            u.w->Layers().SelectLayer(s.selected);  // the next step acts on it
        }
        // The copy alone sounds as its layer alone did.
        QVERIFY(u.strip(1).Track().NoteCount() == u.strip(3).Track().NoteCount());
        QCOMPARE(u.strip(3).sldVolume()->Val(), u.strip(1).sldVolume()->Val());
        QVERIFY(!u.strip(3).Muted() && u.strip(4).Muted());

        const int steps_ = u.w->History().Stack().index();
        rename(QStringLiteral("Kick \u20ac"));
        QCOMPARE(u.w->History().Stack().index(), steps_);
        QCOMPARE(names().at(2), QString("Low Kick"));
        QVERIFY(!u.w.messages.texts.empty());
        QVERIFY(u.w.messages.texts.back().find("Western European") != std::string::npos);
        // At the top, Move Up does nothing.
        u.w->Layers().SelectLayer(1);
        key(Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(u.w->History().Stack().index(), steps_);
        QCOMPARE(u.w->Layers().SelectedLayer(), 1);
    }

    // Undo while a note is under review only ends the review: the proposal goes and nothing
    // else; the next undo undoes the step before it. Undoing a discarded proposal brings it
    // back under review.
    void undoDuringAReview() {
        UndoWindow u;
        u.addLayer("KICK1");
        const RhythmSnapshot before = u.snapshot();
        u.w->Layers().SelectLayer(1);
        u.w->Proposals().AddNoteToLayer(1);
        u.w->mnuUndo->trigger();
        QVERIFY(!u.review().isVisible());
        QCOMPARE(u.layers(), 1);
        QVERIFY(u.snapshot() == before);
        u.w->mnuUndo->trigger();
        QCOMPARE(u.layers(), 0);
        u.w->mnuRedo->trigger();
        QVERIFY(u.snapshot() == before);

        u.w->Layers().SelectLayer(1);

        u.w->Proposals().AddNoteToLayer(1);
        const clsNoteInfo* proposal = u.strip(1).Track().MutantNote();
        const NoteValues values = NoteValues::Of(*proposal);
        QTest::mouseClick(u.review().cmdDestroyNote(), Qt::LeftButton);
        QCOMPARE(u.w->mnuUndo->text(), QString("&Undo Discard Proposal"));
        u.w->mnuUndo->trigger();
        QVERIFY(u.review().isVisible());
        QCOMPARE(u.review().windowTitle(), QString("NEW note"));
        QVERIFY(NoteValues::Of(*u.strip(1).Track().MutantNote()) == values);
        QVERIFY(u.w->PosDisplay1().MutantPresent());
        QTest::mouseClick(u.review().cmdKeepNote(), Qt::LeftButton);
        QCOMPARE(u.strip(1).Track().NoteCount(), int16_t(1));
        QCOMPARE(u.w->mnuUndo->text(), QString("&Undo Keep Note"));
    }

    // Saving marks the clean place: undoing back to it clears the unsaved mark and the
    // title's modified mark; New and Open clear the history. The question names the file.
    void savingMarksTheCleanPlace() {
        UndoWindow u;
        u.addLayer("KICK1");
        QVERIFY(!u.w->bFileSaved());
        QVERIFY(u.w->isWindowModified());
        QVERIFY(u.w->windowTitle().endsWith("[*]"));
        const QString path = QString::fromStdString(u.folder / "groove1.tbn");
        u.w.dialogs.willSave(path);
        QVERIFY(u.w->Files().SaveFile(false));
        QVERIFY(u.w->bFileSaved());
        QVERIFY(!u.w->isWindowModified());

        QTest::mouseClick(u.strip(1).ncbMuted(), Qt::LeftButton);
        QVERIFY(!u.w->bFileSaved());
        QVERIFY(u.w->isWindowModified());
        u.w->mnuUndo->trigger();
        QVERIFY(u.w->bFileSaved());
        QVERIFY(!u.w->isWindowModified());
        u.w->mnuUndo->trigger();  // before the save: unsaved again
        QVERIFY(!u.w->bFileSaved());
        u.w->mnuRedo->trigger();
        QVERIFY(u.w->bFileSaved());

        // Every option the document keeps is a change of it; undone, the rhythm is saved again.
        for (QAction* option : {u.w->mnuReverb[1], u.w->mnuReverb[2], u.w->mnuClicks, u.w->mnuNormalNotes,
                                u.w->mnuSingleNotes}) {
            option->trigger();
            QVERIFY2(!u.w->bFileSaved(), qPrintable(option->text()));
            QVERIFY(u.w->isWindowModified());
            u.w->mnuUndo->trigger();
            QVERIFY2(u.w->bFileSaved(), qPrintable(option->text()));
        }

        UndoWindow::drag(u.strip(1).sldVolume(), 80);
        u.w.messages.answer = MessageAnswer::Cancel;
        u.w->Files().OpenFile(path);
        QCOMPARE(u.w.messages.texts.back(), std::string("Save changes to groove1.tbn?"));
        QVERIFY(u.w->History().Stack().canUndo());
        u.w.messages.answer = MessageAnswer::No;
        u.w->Files().OpenFile(path);
        QVERIFY(!u.w->History().Stack().canUndo());
        QVERIFY(u.w->bFileSaved());
        QCOMPARE(u.w->windowTitle(), QString("Tabulon - groove1.tbn[*]"));
    }

    // Apply in the properties dialog, then Cancel, is one step: undone, the rhythm is the
    // saved one again and no unsaved mark is left behind.
    void appliedPropertiesUndoneAreSaved() {
        UndoWindow u;
        u.addLayer("KICK1");
        const QString path = QString::fromStdString(u.folder / "applied.tbn");
        u.w.dialogs.willSave(path);
        QVERIFY(u.w->Files().SaveFile(false));
        QVERIFY(u.w->bFileSaved());
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<frmSongLayout*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->sldTempo()->setValue(dialog->sldTempo()->value() == 100 ? 101 : 100);
            QTest::mouseClick(dialog->cmdApply(), Qt::LeftButton);
            QTest::mouseClick(dialog->cmdCancel(), Qt::LeftButton);
        });
        u.w->mnuProperties->trigger();
        QVERIFY(!u.w->bFileSaved());
        QCOMPARE(u.w->mnuUndo->text(), QString("&Undo Rhythm Properties"));
        QTest::qWait(10);  // the unsaved mark settles after the events that made it
        u.w->mnuUndo->trigger();
        QTest::qWait(10);
        QVERIFY(u.w->bFileSaved());
        QVERIFY(!u.w->isWindowModified());
    }

    // Imported layers of a document, the first taken out (deleted, or given another
    // instrument), a save, undo, a save: each layer keeps its own sound in the file, and
    // with one imported layer alone every save and Save As still succeeds.
    void undoAfterASaveKeepsImportedSounds_data() {
        QTest::addColumn<int>("imported");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("two imported, first deleted") << 2 << true;
        QTest::newRow("two imported, first changed") << 2 << false;
        QTest::newRow("one imported, deleted") << 1 << true;
        QTest::newRow("one imported, changed") << 1 << false;
    }
    void undoAfterASaveKeepsImportedSounds() {
        QFETCH(int, imported);
        QFETCH(bool, deleted);
        UndoWindow u;
        const std::vector<uint8_t> sounds[] = {makeWave(900, 3), makeWave(1300, 4)};
        {
            TestRhythm rhythm(1, 4, 4, 120);
            for (int i = 0; i < imported; ++i) {
                const std::string wav = u.folder / ("sound" + std::to_string(i) + ".wav");
                writeBytes(wav, sounds[i]);
                rhythm.addImported(wav).AddNoteByPos(1, int16_t(i + 1), 1, 0.8f, 0.0f, 1.0f, false, false, false, false, 0);
            }
            rhythm.addBuiltin("KICK1");
            rhythm.save(u.folder / "song.tbn");
        }
        const QString path = QString::fromStdString(u.folder / "song.tbn");
        u.w->Files().OpenFile(path);
        QCOMPARE(u.layers(), imported + 1);

        u.w.messages.answer = MessageAnswer::Yes;
        if (deleted)
            u.panel.DeleteLayer(u.panel.TrackControls()[0]);
        else
            u.chooseInstrument(u.panel.TrackControls()[0], "SNARE1");
        QVERIFY(u.w->Files().SaveFile(false));
        u.w->mnuUndo->trigger();
        QCOMPARE(u.strip(1).Track().SourceType(), int16_t(0));
        QVERIFY(u.w->Files().SaveFile(false));
        const QString copy = QString::fromStdString(u.folder / "copy.tbn");
        u.w.dialogs.willSave(copy);
        QVERIFY(u.w->Files().SaveFile(true));
        QVERIFY(u.w->Files().SaveFile(false));
        for (const char* name : {"song.tbn", "copy.tbn"}) {
            const std::vector<uint8_t> bytes = readBytes(u.folder / name);
            QCOMPARE(get32(bytes, bankIndexOffset(bytes)), imported);
            for (int i = 0; i < imported; ++i) QVERIFY2(bankBlock(bytes, i + 1) == sounds[i], name);
        }
    }

    // The shape dialog's OK is one step, named after the layer; undo and redo bring the
    // sound and the strip's mark back with it.
    void shapingIsOneStep() {
        UndoWindow u;
        u.addLayer("KICK1");
        u.panel.Shaping().Open(u.strip(1), 1);
        ShapeDialog* dialog = u.panel.Shaping().Dialog();
        UndoWindow::drag(dialog->sldLength(), 40);
        UndoWindow::drag(dialog->sldChorus(), 70);
        QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
        const SoundShape shaped = u.strip(1).Track().Shape();
        QCOMPARE(shaped, (SoundShape{40, 0, 70, 0}));
        QCOMPARE(u.w->mnuUndo->text(), QString("&Undo Shape of Layer 1"));

        u.w->mnuUndo->trigger();
        QCOMPARE(u.strip(1).Track().Shape(), SoundShape{});
        QVERIFY(!u.strip(1).lblShaped()->isVisibleTo(&u.strip(1)));
        QCOMPARE(u.w->mnuUndo->text(), QString("&Undo New Layer"));
        u.w->mnuRedo->trigger();
        QCOMPARE(u.strip(1).Track().Shape(), shaped);
        QVERIFY(u.strip(1).lblShaped()->isVisibleTo(&u.strip(1)));
    }

    // An untitled rhythm is asked about in the old words.
    void untitledQuestion() {
        UndoWindow u;
        u.addLayer("KICK1");
        u.w.messages.answer = MessageAnswer::Cancel;
        QVERIFY(!u.w->Files().NoUnSaved());
        QCOMPARE(u.w.messages.texts.back(), std::string(FileCommands::kUnsavedQuestion));
    }
};

QTEST_MAIN(WindowUndoTest)
#include "window_undo_test.moc"
