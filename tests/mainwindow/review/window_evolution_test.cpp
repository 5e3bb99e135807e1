// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Proposals and their review on the program's own window: the random-layer button with the
// session's seed from TABULON_SEED, the Options menu's proposal options, moving the note on
// the window's loop display, the blinking pointers in alternation, and the review window
// closing with the main window.
#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "GroupCheck.h"
#include "HostDouble.h"
#include "LoopDisplay.h"
#include "ProposalCommands.h"
#include "ReferenceDraws.h"
#include "WindowFixture.h"
#include "frmMutant.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// The window with a layers panel of strips the test loads itself.
struct WindowWithLayers {
    WindowWithLayers() {
        w->setLayers(&layers);
        layers.onAddNote = [this](int layer) { w->Proposals().AddNoteToLayer(layer); };
        w->show();
    }
    ~WindowWithLayers() {
        w->Mutant().hide();
        w->setLayers(nullptr);
    }
    int addLayer(const char* key) {
        TrackController& strip = layers.AddLayer();
        strip.Track().LoadTrackWave(key, true);
        strip.Track().setIsAdded(true);
        strip.setLoaded(true);
        w->setRandomNoteEnabled(true);
        return layers.LayerCount();
    }

    WindowUnderTest w;
    LayersDouble layers{*w, *w->picTrackBed};
};

}  // namespace

class WindowEvolutionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("TABULON_SEED", "12345"); }
    // These tests follow the uniform proposer's draws, so the guided proposals are off.
    void init() {
        QSettings settings("Tabulonia", "Tabulonia");
        settings.clear();
        settings.setValue("Options/GuidedProposals", "False");
    }

    // A session seeded with 12345 spends its first draw on the random button's layer and
    // the next ones on the proposal, exactly as the generator's definition gives them; the
    // proposal is marked on the loop display, reviewed and heard from the loop's start.
    void randomButtonWithTheSessionSeed() {
        WindowWithLayers s;
        s.addLayer("KICK1");
        s.addLayer("SNARE1");
        s.addLayer("CHHAT1");
        ReferenceDraws reference(12345);
        const clsSongStructure& song = s.w->Song();

        QVERIFY(s.w->cmdAddRandomNote->isEnabled());
        QTest::mouseClick(s.w->cmdAddRandomNote, Qt::LeftButton);
        const int layer = int(std::floor(reference.next() * 3)) + 1;
        QCOMPARE(s.layers.SelectedLayer(), layer);
        const clsNoteInfo* note = s.layers.Strip(layer).Track().MutantNote();
        QVERIFY(note);
        QVERIFY(proposalOf(*note) ==
                reference.propose(song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), ProposalOptions{}));
        QVERIFY(s.w->PosDisplay1().MutantPresent());
        QVERIFY(s.w->Mutant().isVisible());
        QCOMPARE(s.w->Mutant().windowTitle(), QString("NEW note"));
        QVERIFY(s.w->bMasterPlaying());

        // Normal Notes from the Options menu: volume 0.5 and pan 0, and two draws fewer.
        s.w->mnuNormalNotes->trigger();
        QVERIFY(s.w->mnuNormalNotes->isChecked());
        QTest::mouseClick(s.layers.Strip(layer).cmdAddNote(), Qt::LeftButton);
        note = s.layers.Strip(layer).Track().MutantNote();
        QCOMPARE(s.layers.Strip(layer).Track().NoteCount(), int16_t(1));
        QVERIFY(proposalOf(*note) ==
                reference.propose(song.Bars(), song.BeatsPerBar(), song.TicksPerBeat(), ProposalOptions{true, false}));
        QCOMPARE(note->Volume(), 0.5f);
        QCOMPARE(note->Pan(), 0.0f);
    }

    // A click on a cell of the window's loop display moves the note there and restarts the
    // loop from its start; Keep leaves the rhythm changed.
    void moveOnTheLoopDisplayAndKeep() {
        WindowWithLayers s;
        s.addLayer("KICK1");
        QTest::mouseClick(s.w->cmdAddRandomNote, Qt::LeftButton);
        clsNoteInfo* note = s.layers.Strip(1).Track().MutantNote();
        QVERIFY(note);
        const int16_t tick = int16_t(note->Tick() % s.w->Song().TicksPerBeat() + 1);
        LoopDisplay& display = s.w->PosDisplay1();
        QTest::mouseClick(&display, Qt::LeftButton, {},
                          display.CellGeometry(display.CellIndex(note->RootBar(), note->Beat(), tick)).center());
        QCOMPARE(note->Tick(), tick);
        QVERIFY(s.w->bMasterPlaying());
        QCOMPARE(display.PlayBar(), int16_t(1));
        QVERIFY(s.w->bFileSaved());
        QTest::mouseClick(s.w->Mutant().cmdKeepNote(), Qt::LeftButton);
        QVERIFY(!s.w->bFileSaved());
        QVERIFY(!s.w->Mutant().isVisible());
        QVERIFY(!display.MutantPresent());
    }

    // A proposal made while the loop plays (the engine keeps the device open over the
    // change) restarts the loop from its start, and it plays on beat after beat.
    void proposalWhilePlayingRestartsTheLoop() {
        WindowWithLayers s;
        s.addLayer("KICK1");
        std::vector<std::pair<int, int>> shown;
        QObject::connect(s.w.window.get(), &frmTabulon::positionShown,
                         [&shown](int bar, int beat) { shown.emplace_back(bar, beat); });
        QTest::mouseClick(s.w->cmdAddRandomNote, Qt::LeftButton);
        QVERIFY(waitFor([&] { return shown.size() >= 2; }));

        for (int proposal = 0; proposal < 3; ++proposal) {
            shown.clear();
            QTest::mouseClick(s.layers.Strip(1).cmdAddNote(), Qt::LeftButton);
            QVERIFY(s.w->bMasterPlaying());
            QVERIFY(waitFor([&] { return shown.size() >= 3; }));
            QCOMPARE(shown[0], std::make_pair(1, 1));
            QCOMPARE(shown[1], std::make_pair(1, 2));
            QCOMPARE(shown[2], std::make_pair(1, 3));
        }
        s.w->StopAll();
    }

    // The review window's pointer blinks with the window's timer, shown exactly when the
    // layer pointer is not.
    void pointersBlinkInAlternation() {
        WindowWithLayers s;
        s.addLayer("KICK1");
        QTest::mouseClick(s.w->cmdAddRandomNote, Qt::LeftButton);
        QLabel* pointer = s.w->Mutant().imgMutantPointer();
        for (int flips = 0; flips < 2; ++flips) {
            const bool layerPointer = s.w->LayerPointerVisible();
            QVERIFY(waitFor([&] { return s.w->LayerPointerVisible() != layerPointer; }, 3000));
            QCOMPARE(pointer->isHidden(), s.w->LayerPointerVisible());
        }
    }

    // Closing the main window closes the review window: the proposal is deleted, nothing
    // is asked, and the review window's place is remembered.
    void closingTheWindowResolvesTheReview() {
        WindowWithLayers s;
        s.addLayer("KICK1");
        QTest::mouseClick(s.w->cmdAddRandomNote, Qt::LeftButton);
        QCOMPARE(s.layers.Strip(1).Track().NoteCount(), int16_t(1));
        const TwipsRect at = s.w->Mutant().Bounds();
        QVERIFY(s.w->close());
        QCOMPARE(s.layers.Strip(1).Track().NoteCount(), int16_t(0));
        QVERIFY(s.w.messages.texts.empty());
        QSettings settings("Tabulonia", "Tabulonia");
        QCOMPARE(settings.value("Mutant/Left").toString(), QString::number(at.Left));
        QCOMPARE(settings.value("Mutant/Top").toString(), QString::number(at.Top));
    }
};

QTEST_MAIN(WindowEvolutionTest)
#include "window_evolution_test.moc"
