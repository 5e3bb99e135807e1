// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Keys released anywhere in the window, and the blinking of the hint pointers.
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QAction>
#include <QToolButton>

#include "HelpWindow.h"
#include "LayerPanel.h"
#include "LoopDisplay.h"
#include "ProposalCommands.h"
#include "TrackController.h"
#include "UndoHistory.h"
#include "WindowFixture.h"
#include "frmMutant.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// A layers panel that counts the Delete key's requests.
class CountingLayers : public LayerAccess {
public:
    int LayerCount() const override { return 1; }
    TrackController& Strip(int) override { return strip; }
    int SelectedLayer() const override { return 1; }
    void SelectLayer(int) override {}
    bool AllLayersMuted() const override { return allMuted; }
    void RemoveAllLayers() override {}
    TrackController& AddLayer() override { return strip; }
    void RefreshLayer(int) override {}
    void DeleteSelectedLayer() override { ++deletes; }

    TrackController strip;
    bool allMuted = false;
    int deletes = 0;
};

}  // namespace

class WindowKeysTest : public QObject {
    Q_OBJECT
private slots:
    void deleteAsksTheLayersPanelUnlessEverythingIsMuted() {
        WindowUnderTest w;
        w->show();
        CountingLayers layers;
        w->setLayers(&layers);
        QTest::keyClick(w->picLayout, Qt::Key_Delete);
        QCOMPARE(layers.deletes, 1);
        layers.allMuted = true;
        QTest::keyClick(&w->PosDisplay1(), Qt::Key_Delete);
        QCOMPARE(layers.deletes, 1);
        w->setLayers(nullptr);
    }

    void otherKeysDoNothing() {
        WindowUnderTest w;
        w->show();
        CountingLayers layers;
        w->setLayers(&layers);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_A, Qt::Key_Left, Qt::Key_Backspace})
            QTest::keyClick(w->picLayout, key);
        QCOMPARE(layers.deletes, 0);
        QVERIFY(!w->bMasterPlaying());
        w->setLayers(nullptr);
    }

    // A key acts in the window that had it pressed: Delete discards the proposal and the
    // main window, where the review window leaves its release, deletes no layer; Space plays
    // and stops even with the keep button focused; Ctrl+Z ends the review and undoes nothing
    // more.
    void keysInTheReviewWindowActThereAlone() {
        WindowUnderTest w;
        w->show();
        auto& panel = dynamic_cast<LayerPanel&>(w->Layers());
        panel.SoundSelect1_ClickSelect(int16_t(panel.TCUpperBound()), "KICK1", "KICK1", true);
        QCOMPARE(w->Layers().LayerCount(), 1);
        clsTrack& track = w->Layers().Strip(1).Track();
        frmMutant& review = w->Mutant();
        auto reviewWithKeyboard = [&] {
            w->Proposals().AddNoteToLayer(1);
            QVERIFY(review.isVisible());
            review.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&review));
            review.cmdKeepNote()->setFocus();
        };

        reviewWithKeyboard();
        QTest::keyPress(&review, Qt::Key_Delete);
        QVERIFY(!review.isVisible());
        QTest::keyRelease(w.window.get(), Qt::Key_Delete);
        QCOMPARE(w->Layers().LayerCount(), 1);
        QVERIFY(w.messages.texts.empty());

        reviewWithKeyboard();
        const bool playing = w->bMasterPlaying();
        QTest::keyClick(review.cmdKeepNote(), Qt::Key_Space);
        QCOMPARE(w->bMasterPlaying(), !playing);
        QVERIFY(review.isVisible());
        QVERIFY(track.MutantNote() != nullptr);
        QTest::keyClick(review.cmdKeepNote(), Qt::Key_Space);
        QCOMPARE(w->bMasterPlaying(), playing);

        QTest::keyClick(review.cmdKeepNote(), Qt::Key_Return);  // kept: one note, one step
        QCOMPARE(track.NoteCount(), int16_t(1));
        const int steps = w->History().Stack().index();
        reviewWithKeyboard();
        QTest::keyClick(review.cmdKeepNote(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!review.isVisible());
        QVERIFY(track.MutantNote() == nullptr);
        QCOMPARE(track.NoteCount(), int16_t(1));
        QCOMPARE(w->History().Stack().index(), steps);
        QVERIFY(w.messages.texts.empty());
    }

    // A loop grows from the keyboard: Up and Down select the heard layers (skipping a muted
    // one), M mutes and S solos the selected layer, P proposes on it; the Layer menu shows
    // each key and its items do what the keys do.
    void layersFromTheKeyboard() {
        WindowUnderTest w;
        w->show();
        auto& panel = dynamic_cast<LayerPanel&>(w->Layers());
        for (const char* key : {"KICK1", "SNARE1", "CHHAT1"})
            panel.SoundSelect1_ClickSelect(int16_t(panel.TCUpperBound()), key, key, true);
        LayerAccess& layers = w->Layers();
        QCOMPARE(layers.LayerCount(), 3);
        layers.SelectLayer(1);
        const auto press = [&](Qt::Key key) { QTest::keyClick(w->picLayout, key); };

        press(Qt::Key_Down);
        QCOMPARE(layers.SelectedLayer(), 2);
        press(Qt::Key_M);
        QVERIFY(layers.Strip(2).Muted());
        QCOMPARE(layers.SelectedLayer(), 1);
        press(Qt::Key_Down);
        QCOMPARE(layers.SelectedLayer(), 3);
        press(Qt::Key_Down);
        QCOMPARE(layers.SelectedLayer(), 3);
        w->mnuLayerAbove->trigger();
        QCOMPARE(layers.SelectedLayer(), 1);

        press(Qt::Key_S);
        QVERIFY(!layers.Strip(1).Muted());
        QVERIFY(layers.Strip(2).Muted() && layers.Strip(3).Muted());
        QCOMPARE(layers.SelectedLayer(), 1);

        press(Qt::Key_P);
        QVERIFY(w->Mutant().isVisible());
        QVERIFY(layers.Strip(1).Track().MutantNote() != nullptr);
        QTest::keyClick(w->Mutant().cmdKeepNote(), Qt::Key_Return);
        QCOMPARE(layers.Strip(1).Track().NoteCount(), int16_t(1));

        // With Ctrl held a letter is no layer command.
        QTest::keyClick(w->picLayout, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!layers.Strip(1).Muted());
        for (QAction* item : {w->mnuProposeNote, w->mnuLayerAbove, w->mnuLayerBelow, w->mnuMuteLayer, w->mnuSoloLayer})
            QVERIFY2(item->text().contains(QLatin1Char('\t')), qPrintable(item->text()));
        QVERIFY(w.messages.texts.empty());
    }

    // F1 opens the help, from the main window and from the review window.
    void f1OpensTheHelp() {
        WindowUnderTest w;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QCOMPARE(w->mnuContents->shortcut(), QKeySequence(QKeySequence::HelpContents));
        QTest::keyClick(w->picLayout, Qt::Key_F1);
        QVERIFY(w->findChild<HelpWindow*>() != nullptr);
        QVERIFY(w.messages.texts.empty());
    }

    void keysOfADisabledWindowAreIgnored() {
        WindowUnderTest w;
        w->show();
        w->DisableForm();
        QTest::keyClick(w->picLayout, Qt::Key_Space);
        w->EnableForm();
        QVERIFY(!w->bMasterPlaying());
    }

    // Every 900 ms the layer pointer flips; the review window's pointer takes the opposite.
    void pointersBlinkInAlternation() {
        WindowUnderTest w;
        QCOMPARE(w->Timer1->interval(), 900);
        QVERIFY(w->Timer1->isActive());
        QSignalSpy blinks(w.window.get(), &frmTabulon::pointersBlinked);
        QVERIFY(blinks.wait(3000));
        QVERIFY(blinks.wait(3000));
        QCOMPARE(blinks.size(), 2);
        QCOMPARE(blinks.at(0).at(0).toBool(), !blinks.at(1).at(0).toBool());
        QCOMPARE(w->LayerPointerVisible(), blinks.at(1).at(0).toBool());
    }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
