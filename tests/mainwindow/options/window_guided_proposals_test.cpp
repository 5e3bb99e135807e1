// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "&Guided Proposals" in the window: under the two proposal options, off on a first run,
// switching the proposer the window proposes with, and checked again after a restart.
#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <QToolButton>
#include <cmath>

#include "GuidedProposer.h"
#include "HostDouble.h"
#include "ProposalCommands.h"
#include "ProposerChoice.h"
#include "RandomSource.h"
#include "WindowFixture.h"
#include "clsNoteInfo.h"
#include "frmMutant.h"

using namespace tabulon;
using namespace tabulon::testing;

class WindowGuidedProposalsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }

    void itemSitsUnderTheProposalOptions() {
        WindowUnderTest w;
        QVERIFY(w->mnuGuidedProposals != nullptr);
        QCOMPARE(w->mnuGuidedProposals->text(), QStringLiteral("&Guided Proposals"));
        QVERIFY(w->mnuGuidedProposals->isCheckable());
        const QList<QAction*> options = w->mnuOptions->actions();
        QCOMPARE(options.indexOf(w->mnuSingleNotes), options.indexOf(w->mnuNormalNotes) + 1);
        QCOMPARE(options.indexOf(w->mnuGuidedProposals), options.indexOf(w->mnuSingleNotes) + 1);
    }

    void onOnAFirstRunAndRememberedAcrossARestart() {
        {
            WindowUnderTest w;
            QVERIFY(w->mnuGuidedProposals->isChecked());
            QVERIFY(w->Proposers().Guided());
            QCOMPARE(&w->Proposers().Current(), static_cast<NoteProposer*>(&w->Proposers().GuidedOne()));
            w->mnuGuidedProposals->trigger();
            QVERIFY(!w->Proposers().Guided());
            QCOMPARE(&w->Proposers().Current(), static_cast<NoteProposer*>(&w->Proposers().Uniform()));
        }
        QCOMPARE(QSettings("Tabulonia", "Tabulonia").value("Options/GuidedProposals").toString(), QStringLiteral("False"));
        {
            WindowUnderTest w;
            QVERIFY(!w->mnuGuidedProposals->isChecked());
            QVERIFY(!w->Proposers().Guided());
            w->mnuGuidedProposals->trigger();
            QVERIFY(w->Proposers().Guided());
        }
        WindowUnderTest w;
        QVERIFY(w->mnuGuidedProposals->isChecked());
    }

    // The proposal commands propose with the choice: off, the uniform proposals (the
    // evolution tests check them draw for draw); on, with the session seeded, the random
    // button spends its first draw on the layer and the guided proposer the rest.
    void guidedProposalOnTheRandomButton() {
        qputenv("TABULON_SEED", "4711");
        WindowUnderTest w;
        LayersDouble layers{*w, *w->picTrackBed};
        w->setLayers(&layers);
        QCOMPARE(&w->Proposals().proposer(), static_cast<NoteProposer*>(&w->Proposers()));
        for (const char* key : {"KICK1", "SNARE1", "CHHAT1"}) {
            TrackController& strip = layers.AddLayer();
            strip.Track().LoadTrackWave(key, true);
            strip.Track().setIsAdded(true);
            strip.setLoaded(true);
        }
        w->setRandomNoteEnabled(true);
        QVERIFY(w->mnuGuidedProposals->isChecked());  // on for a user without settings

        RandomSource reference(4711);
        const int layer = int(std::floor(reference.next() * 3)) + 1;
        const clsSongStructure& song = w->Song();
        GuidedProposer guided;
        const Proposal expected = guided.Propose(layers.Strip(layer).Track(),
                                                 {song.Bars(), song.BeatsPerBar(), song.TicksPerBeat()}, {}, reference);
        QTest::mouseClick(w->cmdAddRandomNote, Qt::LeftButton);
        const clsNoteInfo* note = layers.Strip(layer).Track().MutantNote();
        QVERIFY(note);
        QCOMPARE(note->RootBar(), expected.Bar);
        QCOMPARE(note->Beat(), expected.Beat);
        QCOMPARE(note->Tick(), expected.Tick);
        QCOMPARE(note->Volume(), expected.Volume);
        QCOMPARE(note->Pan(), expected.Pan);
        QCOMPARE(note->AllBars(), expected.AllBars);
        QCOMPARE(note->AllBeats(), expected.AllBeats);
        QCOMPARE(note->AllTicks(), expected.AllTicks);
        w->Mutant().hide();
        w->setLayers(nullptr);
        qunsetenv("TABULON_SEED");
    }
};

QTEST_MAIN(WindowGuidedProposalsTest)
#include "window_guided_proposals_test.moc"
