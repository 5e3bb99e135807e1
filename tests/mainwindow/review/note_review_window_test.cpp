// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Growing a loop note by note as a user does: asking for a proposal on a layer or on a
// random layer, reviewing it in the review window (keep, mute, move, volume, repeats,
// delete), and opening kept notes again from the note list. Runs against a stand-in for
// the main window over the real model and engine (virtual audio device).
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <random>

#include "GroupCheck.h"
#include "HumaniseOption.h"
#include "HostDouble.h"
#include "NoteEditMenu.h"
#include "ProposalCommands.h"
#include "RandomSource.h"
#include "ReferenceDraws.h"
#include "Slider.h"
#include "UniformProposer.h"
#include "WindowTitleRoom.h"
#include "frmMutant.h"

using namespace tabulon;
using tabulon::testing::HostDouble;
using tabulon::testing::ReferenceDraws;
using tabulon::testing::proposalOf;

namespace {

int mutantCount(const clsTrack& t) {
    int n = 0;
    for (const auto& note : t.ExistingNotes()) n += note->IsMutant();
    return n;
}

std::vector<int32_t> masterLoop() {
    const int32_t n = copy_master_buffer(nullptr, 0);
    std::vector<int32_t> loop(size_t(n > 0 ? n : 0));
    if (n > 0) copy_master_buffer(loop.data(), n);
    return loop;
}

// Drags the slider to value as a user does: the button goes down where the thumb shows
// that value, and comes up there.
void dragSliderTo(Slider& s, int value) {
    for (int x = 0; x < s.width(); ++x) {
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(x, s.height() / 2));
        if (s.Val() == value) {
            QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(x, s.height() / 2));
            return;
        }
        QTest::keyClick(&s, Qt::Key_Escape);  // the drag is given up, the value goes back
    }
    QFAIL("no place on the slider gives the value");
}

// A uniform proposer that writes down what it hears about the notes under review.
class RecordingProposer : public UniformProposer {
public:
    Proposal Propose(const clsTrack& layer, const RhythmShape& shape, const ProposalOptions& options,
                     RandomSource& random) override {
        log.push_back("propose");
        return UniformProposer::Propose(layer, shape, options, random);
    }
    void NoteKept(const clsTrack&, const clsNoteInfo& note) override {
        log.push_back(QString("kept %1.%2.%3").arg(note.RootBar()).arg(note.Beat()).arg(note.Tick()));
    }
    void NoteDeleted(const clsTrack& layer, const clsNoteInfo& note) override {
        log.push_back(QString("deleted %1.%2.%3 of %4")
                          .arg(note.RootBar())
                          .arg(note.Beat())
                          .arg(note.Tick())
                          .arg(layer.NoteCount()));
    }
    void NoteMoved(const clsTrack&, const clsNoteInfo& note, int16_t bar, int16_t beat, int16_t tick) override {
        log.push_back(QString("moved %1.%2.%3 to %4.%5.%6")
                          .arg(bar)
                          .arg(beat)
                          .arg(tick)
                          .arg(note.RootBar())
                          .arg(note.Beat())
                          .arg(note.Tick()));
    }
    QStringList log;
};

// The review window, the proposal commands and the note list over the stand-in window,
// seeded with 12345.
struct Session {
    explicit Session(uint32_t seed = 12345) : random(seed) {
        host.onDealWithMe = [this] {
            if (review.isVisible()) review.DealWithMe();
        };
        host.layers.onAddNote = [this](int layer) { proposals.AddNoteToLayer(layer); };
        host.layers.onEditNotes = [this](int layer, float l, float t, float h, float) {
            notes.ShowNoteList(layer, l, t, h);
        };
        QObject::connect(&host.PosDisplay1(), &LoopDisplay::noteClicked, &review, &frmMutant::NoteClick);
        host.Window()->show();
    }
    ~Session() { review.hide(); }

    clsTrack& track(int layer) { return host.layers.Strip(layer).Track(); }
    void clickCell(int bar, int beat, int tick) {
        LoopDisplay& d = host.PosDisplay1();
        QTest::mouseClick(&d, Qt::LeftButton, {}, d.CellGeometry(d.CellIndex(bar, beat, tick)).center());
    }
    void proposeOn(int layer) {
        host.layers.SelectLayer(layer);
        QToolButton* add = host.layers.Strip(layer).cmdAddNote();
        QVERIFY(add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
    }

    HostDouble host;
    RandomSource random;
    UniformProposer uniform;
    frmMutant review{host, host.Window()};
    ProposalCommands proposals{host, review, uniform, random};
    NoteEditMenu notes{host, review};
};

}  // namespace

class NoteReviewWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }

    // Seed 12345 gives, proposal after proposal, exactly the notes the generator's
    // definition gives, whatever the shape and options; the random button spends one draw
    // on the layer first.
    void seed12345ProposesTheNotesOfTheDefinition_data() {
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("beats");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("normal");
        QTest::addColumn<bool>("single");
        QTest::newRow("1x4x4") << 1 << 4 << 4 << false << false;
        QTest::newRow("1x3x3 single") << 1 << 3 << 3 << false << true;
        QTest::newRow("2x4x3 normal") << 2 << 4 << 3 << true << false;
        QTest::newRow("4x5x4") << 4 << 5 << 4 << false << false;
        QTest::newRow("4x5x4 single") << 4 << 5 << 4 << false << true;
        QTest::newRow("2x3x4 both") << 2 << 3 << 4 << true << true;
    }
    void seed12345ProposesTheNotesOfTheDefinition() {
        QFETCH(int, bars);
        QFETCH(int, beats);
        QFETCH(int, ticks);
        QFETCH(bool, normal);
        QFETCH(bool, single);
        const ProposalOptions options{normal, single};
        Session s;
        s.host.setStructure(int16_t(bars), int16_t(beats), int16_t(ticks));
        s.host.normalNotes = normal;
        s.host.singleNotes = single;
        s.host.addLayer("KICK1");
        s.host.addLayer("SNARE1");
        s.host.addLayer("CHHAT1");
        ReferenceDraws reference(12345);

        for (int i = 0; i < 12; ++i) {
            int layer = 2;
            if (i % 2 == 0) {
                s.proposeOn(layer);
            } else {
                s.proposals.AddRandomNote();
                layer = int(std::floor(reference.next() * 3)) + 1;
                QCOMPARE(s.host.layers.SelectedLayer(), layer);
            }
            const Proposal want = reference.propose(bars, beats, ticks, options);
            const clsNoteInfo* note = s.track(layer).MutantNote();
            QVERIFY(note);
            QVERIFY(proposalOf(*note) == want);
            QCOMPARE(note->PitchRatio(), 1.0f);
            if (bars == 1) QVERIFY(note->AllBars());
            if (single && bars > 1) QVERIFY(!note->AllBars() && !note->AllBeats() && !note->AllTicks());
            if (normal) {
                QCOMPARE(note->Volume(), 0.5f);
                QCOMPARE(note->Pan(), 0.0f);
            }
            // Keep every third proposal, so later ones are appended after kept notes.
            if (i % 3 == 2) QTest::mouseClick(s.review.cmdKeepNote(), Qt::LeftButton);
        }
        // No draw more and no draw fewer than the definition makes.
        QCOMPARE(double(s.random.next()), reference.next());
    }

    // A proposal is the layer's last note and its one mutant: mutants left on the layer go,
    // a proposal under review is deleted first (also by the random button choosing the same
    // layer), and the loop holds the kept notes and the newest proposal only.
    void proposingLeavesExactlyOneMutant() {
        Session s;
        s.host.addLayer("KICK1");
        clsTrack& t = s.track(1);
        t.AddNoteByPos(1, 1, 1, 0.6f, 0.0f, 1.0f, false, false, false, false, 0);
        t.AddNoteByPos(2, 2, 2, 0.4f, 0.0f, 1.0f, false, true, false, false, 0);  // left over
        t.RemoveAllMutants(true);
        const std::vector<int32_t> kept = masterLoop();
        t.AddNoteByPos(2, 2, 2, 0.4f, 0.0f, 1.0f, false, true, false, false, 0);

        s.proposeOn(1);
        QCOMPARE(mutantCount(t), 1);
        QCOMPARE(t.NoteCount(), 2);
        QCOMPARE(t.MutantNote(), &t.Note(2));
        QVERIFY(s.review.isVisible());
        QCOMPARE(s.review.windowTitle(), QString("NEW note"));

        s.proposeOn(1);  // while the first is under review
        QCOMPARE(mutantCount(t), 1);
        QCOMPARE(t.NoteCount(), 2);
        s.proposals.AddRandomNote();  // the only layer, already selected
        QCOMPARE(mutantCount(t), 1);
        QCOMPARE(t.NoteCount(), 2);
        QVERIFY(s.host.bFileSaved());

        QTest::mouseClick(s.review.cmdDestroyNote(), Qt::LeftButton);
        QCOMPARE(t.NoteCount(), 1);
        QCOMPARE(masterLoop(), kept);
        QVERIFY2(s.host.bFileSaved(), "a deleted proposal leaves the rhythm unchanged");
        QVERIFY(!s.review.isVisible());
        QVERIFY(!s.host.PosDisplay1().MutantPresent());
    }

    // A layer that plays at every cell has no place for a new note: asking for one says so
    // and proposes nothing, from its button and from the random button alike.
    void fullLayerProposesNothing() {
        Session s;
        s.host.addLayer("KICK1");
        clsTrack& t = s.track(1);
        t.AddNoteByPos(1, 1, 1, 0.6f, 0.0f, 1.0f, true, false, true, true, 0);  // every cell
        const std::vector<int32_t> full = masterLoop();
        s.proposeOn(1);
        s.proposals.AddRandomNote();
        QCOMPARE(t.NoteCount(), int16_t(1));
        QCOMPARE(mutantCount(t), 0);
        QVERIFY(!s.review.isVisible());
        QCOMPARE(masterLoop(), full);
        QCOMPARE(s.host.messages.texts.size(), size_t(2));
        QVERIFY(QString::fromStdString(s.host.messages.texts[0]).contains("no free place"));
    }

    // Every change in the review window is heard at once and undoing it gives the master
    // loop back bit for bit: mute and unmute, a move and the move back, a volume and the
    // volume back, and deleting the proposal.
    void everyChangeUndoneRestoresTheLoopExactly() {
        Session s;
        s.host.addLayer("SNARE1");
        clsTrack& t = s.track(1);
        t.AddNoteByPos(1, 3, 1, 0.7f, 0.2f, 1.0f, false, false, false, false, 0);
        const std::vector<int32_t> base = masterLoop();
        s.proposeOn(1);
        QVERIFY2(s.host.playing, "a proposal plays the loop from its start");
        QCOMPARE(s.host.lastStart.bar, int16_t(1));
        clsNoteInfo* note = t.MutantNote();
        const std::vector<int32_t> proposed = masterLoop();
        QVERIFY(proposed != base);

        int starts = s.host.starts;
        QTest::mouseClick(s.review.ncbMutantOff(), Qt::LeftButton);
        QVERIFY(s.review.ncbMutantOff()->Value());
        QCOMPARE(masterLoop(), base);
        QCOMPARE(t.NoteCount(), 2);  // muted: out of the loop, still in the layer
        QVERIFY(s.host.PosDisplay1().MutantsMuted());
        QVERIFY(!s.review.sldVolume()->isEnabled() && !s.review.cmdKeepNote()->isEnabled());
        QVERIFY(s.review.cmdDestroyNote()->isEnabled());
        QCOMPARE(s.host.starts, starts + 1);  // restarted, it was playing
        const int16_t barBefore = note->RootBar();
        s.clickCell(barBefore == 1 ? 2 : 1, 1, 1);
        QCOMPARE(note->RootBar(), barBefore);  // a muted note does not move
        QTest::mouseClick(s.review.ncbMutantOff(), Qt::LeftButton);
        QCOMPARE(masterLoop(), proposed);
        QVERIFY(s.review.sldVolume()->isEnabled() && s.review.cmdKeepNote()->isEnabled());

        const int16_t bar = note->RootBar(), beat = note->Beat(), tick = note->Tick();
        const int16_t otherTick = int16_t(tick % 4 + 1);
        starts = s.host.starts;
        s.clickCell(bar, beat, otherTick);
        QCOMPARE(note->Tick(), otherTick);
        QCOMPARE(s.review.Review().Values().Tick, otherTick);
        QVERIFY(masterLoop() != proposed);
        QCOMPARE(s.host.starts, starts + 1);
        QCOMPARE(s.host.PosDisplay1().MutantCells().front() % 4, otherTick - 1);
        s.clickCell(bar, beat, tick);
        QCOMPARE(masterLoop(), proposed);

        QCOMPARE(s.review.sldVolume()->Val(), int(std::nearbyint(double(note->Volume()) * 100.0)));
        dragSliderTo(*s.review.sldVolume(), 60);
        QCOMPARE(note->Volume(), 0.6f);
        const std::vector<int32_t> at60 = masterLoop();
        dragSliderTo(*s.review.sldVolume(), 80);
        QCOMPARE(note->Volume(), 0.8f);
        QVERIFY(masterLoop() != at60);
        dragSliderTo(*s.review.sldVolume(), 60);
        QCOMPARE(masterLoop(), at60);

        s.review.chkAllTicks()->click();
        QCOMPARE(note->AllTicks(), true);
        QVERIFY(masterLoop() != at60);
        s.review.chkAllTicks()->click();
        QCOMPARE(note->AllTicks(), false);
        QCOMPARE(masterLoop(), at60);

        QTest::mouseClick(s.review.cmdDestroyNote(), Qt::LeftButton);
        QCOMPARE(masterLoop(), base);
        QCOMPARE(t.NoteCount(), 1);
    }

    // Keep marks the rhythm changed and the note counts on the loop display; deleting an
    // existing note marks it changed; Cancel after a move and a new volume puts the note
    // back exactly, at its place in the layer's list, and leaves the rhythm unchanged.
    void keepDeleteAndCancel() {
        Session s;
        s.host.addLayer("KICK1");
        clsTrack& t = s.track(1);
        s.proposeOn(1);
        const Proposal proposal = proposalOf(*t.MutantNote());
        QTest::mouseClick(s.review.cmdKeepNote(), Qt::LeftButton);
        QVERIFY(!s.host.bFileSaved());
        QVERIFY(!s.review.isVisible());
        QVERIFY(!t.Note(1).IsMutant());
        QVERIFY(s.host.layers.Strip(1).cmdEditNotes()->isEnabled());
        LoopDisplay& d = s.host.PosDisplay1();
        QCOMPARE(d.NoteCounts()[size_t(d.CellIndex(proposal.Bar, proposal.Beat, proposal.Tick))], int16_t(1));

        t.AddNoteByPos(1, 2, 3, 0.55f, -0.25f, 1.0f, false, false, false, false, 0);
        t.AddNoteByPos(2, 4, 4, 0.3f, 0.5f, 1.0f, true, false, false, false, 0);
        s.host.setFileSaved(true);
        const std::vector<int32_t> before = masterLoop();

        s.host.layers.RefreshLayer(1);
        const size_t cell = size_t(d.CellIndex(1, 2, 3));
        const int16_t counted = d.NoteCounts()[cell];
        s.host.StopAll();
        s.notes.mnuNote_Click(1);  // the second note
        QVERIFY2(s.host.playing, "opening a note plays the loop even when it was stopped");
        QCOMPARE(s.review.windowTitle(), QString("OLD note"));
        QCOMPARE(t.MutantNote(), &t.Note(2));
        QCOMPARE(masterLoop(), before);
        QCOMPARE(d.NoteCounts()[cell], int16_t(counted - 1));  // no longer counted
        s.clickCell(2, 1, 1);
        dragSliderTo(*s.review.sldVolume(), 80);
        QCOMPARE(t.Note(2).Volume(), 0.8f);
        QVERIFY(s.review.cmdCancel()->isVisible());
        QTest::mouseClick(s.review.cmdCancel(), Qt::LeftButton);
        QCOMPARE(t.NoteCount(), 3);
        const clsNoteInfo& back = t.Note(2);
        QVERIFY(!back.IsMutant());
        QCOMPARE(back.RootBar(), int16_t(1));
        QCOMPARE(back.Beat(), int16_t(2));
        QCOMPARE(back.Tick(), int16_t(3));
        QCOMPARE(back.Volume(), 0.55f);
        QCOMPARE(back.Pan(), -0.25f);
        QCOMPARE(masterLoop(), before);
        QVERIFY2(s.host.bFileSaved(), "cancelling changes nothing");
        QVERIFY(!s.review.isVisible());
        QCOMPARE(d.NoteCounts()[cell], counted);

        s.notes.mnuNote_Click(2);
        QTest::mouseClick(s.review.cmdDestroyNote(), Qt::LeftButton);
        QCOMPARE(t.NoteCount(), 2);
        QVERIFY2(!s.host.bFileSaved(), "the rhythm lost a note");
    }

    // Opening a note while a proposal is under review deletes the proposal first; a
    // proposal while an edited note is open puts the note back and keeps it.
    void pendingReviewIsResolvedFirst() {
        Session s;
        s.host.addLayer("KICK1");
        clsTrack& t = s.track(1);
        t.AddNoteByPos(1, 1, 1, 0.6f, 0.0f, 1.0f, false, false, false, false, 0);
        s.proposeOn(1);
        QCOMPARE(t.NoteCount(), 2);
        s.notes.mnuNote_Click(0);
        QCOMPARE(t.NoteCount(), 1);
        QVERIFY(t.Note(1).IsMutant());
        s.clickCell(2, 2, 2);
        s.proposeOn(1);
        QCOMPARE(t.NoteCount(), 2);
        QVERIFY(!t.Note(1).IsMutant());
        QCOMPARE(t.Note(1).RootBar(), int16_t(1));
        QCOMPARE(t.Note(1).Beat(), int16_t(1));
        QVERIFY(t.Note(2).IsMutant());
    }

    // With the toggle left on (Cancel of a muted note), the next proposal sounds, the
    // toggle goes off and its controls work again, and the loop stays stopped.
    void toggleLeftOnGoesOffAtTheNextProposal() {
        Session s;
        s.host.addLayer("KICK1");
        clsTrack& t = s.track(1);
        t.AddNoteByPos(1, 1, 1, 0.6f, 0.0f, 1.0f, false, false, false, false, 0);
        const std::vector<int32_t> base = masterLoop();
        s.host.layers.SelectLayer(1);
        s.notes.mnuNote_Click(0);
        QTest::mouseClick(s.review.ncbMutantOff(), Qt::LeftButton);
        QCOMPARE(t.NoteCount(), int16_t(1));
        QTest::mouseClick(s.review.cmdCancel(), Qt::LeftButton);
        QCOMPARE(masterLoop(), base);  // cancel pastes the muted note back
        QVERIFY(s.review.ncbMutantOff()->Value());
        s.host.StopAll();
        const int starts = s.host.starts;
        s.proposeOn(1);
        QVERIFY(!s.review.ncbMutantOff()->Value());
        QCOMPARE(s.host.starts, starts);
        QVERIFY(!s.host.playing);
        QVERIFY(masterLoop() != base);
        QVERIFY(s.review.sldVolume()->isEnabled());
        QVERIFY(s.review.cmdKeepNote()->isEnabled());
    }

    // The Feel slider moves the note early or late in the loop as volume does, the loop
    // display marks it at the cell's edge, and Cancel on an existing note restores its feel.
    void feelSliderMovesTheNote() {
        Session s;
        s.host.setStructure(1, 4, 4);
        s.host.addLayer("KICK1");
        clsTrack& t = s.track(1);
        s.proposeOn(1);
        clsNoteInfo* note = t.MutantNote();
        QVERIFY(note);
        const std::vector<int32_t> onGrid = masterLoop();
        Slider& feel = *s.review.sldFeel();
        QCOMPARE(feel.Val(), 0);
        QCOMPARE(feel.Min(), -50);
        QCOMPARE(feel.Max(), 50);
        QVERIFY(s.review.lblFeel()->toolTip().startsWith("Early ... Late"));
        LoopDisplay& d = s.host.PosDisplay1();

        const int starts = s.host.starts;
        dragSliderTo(feel, 25);
        QCOMPARE(note->NormPos(), 0.25f);
        QVERIFY(masterLoop() != onGrid);
        QCOMPARE(s.host.starts, starts + 1);
        QCOMPARE(d.MutantFeel(), 1);
        dragSliderTo(feel, -25);
        QCOMPARE(note->NormPos(), -0.25f);
        QCOMPARE(d.MutantFeel(), -1);
        dragSliderTo(feel, 0);
        QCOMPARE(masterLoop(), onGrid);
        QCOMPARE(d.MutantFeel(), 0);

        dragSliderTo(feel, 25);
        const std::vector<int32_t> late = masterLoop();
        QTest::mouseClick(s.review.cmdKeepNote(), Qt::LeftButton);
        QCOMPARE(masterLoop(), late);
        const size_t cell = size_t(d.CellIndex(note->RootBar(), note->Beat(), note->Tick()));
        QCOMPARE(d.LateCounts()[cell], int16_t(1));
        QCOMPARE(d.EarlyCounts()[cell], int16_t(0));

        s.notes.mnuNote_Click(0);
        QCOMPARE(feel.Val(), 25);
        QCOMPARE(d.LateCounts()[cell], int16_t(0));  // under review: no longer counted
        dragSliderTo(feel, -50);
        QCOMPARE(t.Note(1).NormPos(), -0.5f);
        QTest::mouseClick(s.review.cmdCancel(), Qt::LeftButton);
        QCOMPARE(t.Note(1).NormPos(), 0.25f);
        QCOMPARE(masterLoop(), late);
        QCOMPARE(d.LateCounts()[cell], int16_t(1));

        s.proposeOn(1);
        QVERIFY(feel.isEnabled());
        QTest::mouseClick(s.review.ncbMutantOff(), Qt::LeftButton);
        QVERIFY2(!feel.isEnabled() && !s.review.lblFeel()->isEnabled(), "a muted note cannot be moved");
        QTest::mouseClick(s.review.ncbMutantOff(), Qt::LeftButton);
        QVERIFY(feel.isEnabled());
    }

    // "Humanise Proposals": off by default; switched on through its menu item it is
    // remembered, and each proposal then takes two draws after its own: the feel and the
    // volume. A proposal on an off-tick of a swinging rhythm starts from the swing.
    void humanisedProposalsDrawFeelAndVolumeAfterTheProposal() {
        {
            Session s;
            HumaniseOption option(s.proposals);
            QMenu menu;
            QAction* item = option.addMenuItem(menu, nullptr);
            QCOMPARE(item->text(), QString("&Humanise Proposals"));
            QVERIFY(!item->isChecked());
            QVERIFY(!s.proposals.humanise());
            item->trigger();
            QVERIFY(s.proposals.humanise());
            QCOMPARE(QSettings("Tabulonia", "Tabulonia").value("Options/HumaniseProposals").toString(),
                     QString("True"));
        }
        Session s;
        HumaniseOption option(s.proposals);
        QVERIFY2(s.proposals.humanise(), "remembered from the last session");
        s.host.setStructure(2, 4, 4);
        s.host.addLayer("KICK1");
        clsTrack& t = s.track(1);
        // A swing of 20 %: every note already on an off-tick plays a fifth of a tick late.
        t.AddNoteByPos(1, 1, 2, 0.5f, 0.0f, 1.0f, true, false, false, false, 0, 0.2f);
        t.AddNoteByPos(1, 1, 4, 0.5f, 0.0f, 1.0f, true, false, false, false, 0, 0.2f);
        ReferenceDraws reference(12345);
        for (int i = 0; i < 10; ++i) {
            s.proposeOn(1);
            Proposal want = reference.propose(2, 4, 4, {});
            const double swing = want.Tick % 2 == 0 ? double(0.2f) : 0.0;
            want.NormPos = float(swing + (2.0 * reference.next() - 1.0) * 0.06);
            want.Volume = float(double(want.Volume) * (1.0 + (2.0 * reference.next() - 1.0) * 0.08));
            const clsNoteInfo* note = t.MutantNote();
            QVERIFY(note);
            QVERIFY2(proposalOf(*note) == want, qPrintable(QString("proposal %1").arg(i)));
        }
        QCOMPARE(double(s.random.next()), reference.next());
    }

    // The window's shape: sizes by kind of note and hint, the Cancel button only for an
    // existing note, tooltips, slider values, and the Bars box off in a one-bar rhythm
    // (also after unmuting).
    void windowShapeFollowsTheNote() {
        Session s;
        s.host.setStructure(1, 4, 4);
        s.host.addLayer("KICK1");
        s.host.layers.addInfoVisible = true;
        s.proposeOn(1);
        frmMutant& w = s.review;
        QCOMPARE(w.WidthTwips(), 3540);
        QCOMPARE(w.HeightTwips(), 2655);
        QVERIFY(w.picNewLayerInfo()->isVisible());
        QVERIFY2(w.cmdCancel()->geometry().top() >= w.height(), "Cancel lies below a new note's window");
        QVERIFY(w.cmdCancel()->isHidden());
        QCOMPARE(w.cmdKeepNote()->toolTip(), QString("Keep this note"));
        QCOMPARE(w.ncbMutantOff()->toolTip(), QString("Mute/Unmute this note"));
        QCOMPARE(w.cmdDestroyNote()->toolTip(), QString("Delete this note"));
        QCOMPARE(w.chkAllBars()->toolTip(), QString("Places note in multiple bars"));
        QCOMPARE(w.chkAllBeats()->toolTip(), QString("Places note on multiple beats"));
        QCOMPARE(w.chkAllTicks()->toolTip(), QString("Places note on multiple ticks"));
        QCOMPARE(w.Label1(2)->text(), QString("Multiply:"));
        QCOMPARE(w.lblLayer()->text(), QString("1"));
        QVERIFY(!w.chkAllBars()->isEnabled());
        QVERIFY(w.chkAllBars()->isChecked());
        QTest::mouseClick(w.ncbMutantOff(), Qt::LeftButton);
        QTest::mouseClick(w.ncbMutantOff(), Qt::LeftButton);
        QVERIFY2(!w.chkAllBars()->isEnabled(), "stays off after unmuting");
        QVERIFY(w.chkAllBeats()->isEnabled());

        // Blinking: the window's pointer shows exactly when the layer pointer does not.
        w.BlinkPointer(true);
        QVERIFY(w.imgMutantPointer()->isHidden());
        w.BlinkPointer(false);
        QVERIFY(!w.imgMutantPointer()->isHidden());

        QTest::mouseClick(w.cmdKeepNote(), Qt::LeftButton);
        QVERIFY2(!s.host.layers.AddInfoShowing(), "the first-note hint goes once a note is kept");
        clsTrack& t = s.track(1);
        t.Note(1).setVolume(0.47f);
        s.notes.mnuNote_Click(0);
        QCOMPARE(w.WidthTwips(), 1785);
        QCOMPARE(w.HeightTwips(), 3135);
        QVERIFY(!w.picNewLayerInfo()->isVisible());
        QVERIFY(w.cmdCancel()->geometry().bottom() < w.height());
        QVERIFY(w.cmdCancel()->isVisible());
        QCOMPARE(w.sldVolume()->Val(), 47);
        QVERIFY(!w.chkAllBars()->isEnabled());
    }

    // The note list: exact captions, one item per note, surplus items hidden and never
    // destroyed; it pops up below the strip's edit button.
    void noteListCaptionsAndItems() {
        Session s;
        s.host.addLayer("KICK1");
        s.host.addLayer("SNARE1");
        clsTrack& eight = s.track(1);
        for (int i = 0; i < 8; ++i)
            eight.AddNoteByPos(int16_t(i % 2 + 1), int16_t(i % 4 + 1), int16_t(i % 3 + 1), 0.5f, 0.0f, 1.0f,
                               i == 1, false, i == 2, i == 3, 0);
        clsTrack& five = s.track(2);
        for (int i = 0; i < 5; ++i)
            five.AddNoteByPos(2, 3, 1, 0.5f, 0.0f, 1.0f, false, false, false, false, 0);

        s.host.layers.SelectLayer(1);
        s.host.layers.Strip(1).EnabledEdit();
        QTest::mouseClick(s.host.layers.Strip(1).cmdEditNotes(), Qt::LeftButton);
        QMenu* menu = s.notes.mnuEditNotes();
        QTRY_VERIFY(menu->isVisible());
        const QRect button = s.host.layers.Strip(1).cmdEditNotes()->geometry();
        const QPoint expected = s.host.layers.Strip(1).mapToGlobal(button.bottomLeft() + QPoint(0, 1 + 2));
        QVERIFY(std::abs(menu->pos().x() - expected.x()) <= 1);
        QVERIFY(std::abs(menu->pos().y() - expected.y()) <= 1);
        menu->hide();
        const std::vector<QAction*> items = s.notes.mnuNote();
        QCOMPARE(int(items.size()), 8);
        QCOMPARE(items[0]->text(), QString("Bar: 1    Beat: 1    Tick: 1"));
        // In time order: bar, beat, tick.
        QCOMPARE(items[1]->text(), QString("Bar: 1    Beat: 1    Tick: 2"));
        QCOMPARE(items[2]->text(), QString("Bar: 1    Beat: 3    Tick: 1"));
        QCOMPARE(items[3]->text(), QString("Bar: 1    Beat: All    Tick: 3"));
        QCOMPARE(items[4]->text(), QString("Bar: All    Beat: 2    Tick: 2"));
        QCOMPARE(items[7]->text(), QString("Bar: 2    Beat: 4    Tick: 2"));

        s.host.layers.SelectLayer(2);
        s.notes.ShowNoteList(2, 0, 0, 0);
        menu->hide();
        QCOMPARE(s.notes.mnuNote(), items);  // the same items, none destroyed
        for (int j = 0; j < 8; ++j) QCOMPARE(items[size_t(j)]->isVisible(), j < 5);
        QCOMPARE(items[4]->text(), QString("Bar: 2    Beat: 3    Tick: 1"));

        s.host.setStructure(1, 4, 4);
        s.notes.BuildNoteMenu(2);
        QCOMPARE(items[0]->text(), QString("Beat: 3    Tick: 1"));
    }

    // The proposer in use proposes, and hears what the user did with each note: a move
    // with the place before it, a keep, a delete (the note still in its layer), and a
    // proposal given up for the next one. Switching proposers takes effect at once.
    void proposerHearsWhatTheUserDid() {
        Session s;
        s.host.setStructure(2, 4, 4);
        s.host.addLayer("KICK1");
        RecordingProposer first, second;
        s.proposals.setProposer(first);
        QCOMPARE(&s.proposals.proposer(), static_cast<NoteProposer*>(&first));
        s.proposeOn(1);
        const clsNoteInfo* note = s.track(1).MutantNote();
        const QString place = QString("%1.%2.%3").arg(note->RootBar()).arg(note->Beat()).arg(note->Tick());
        const int16_t bar = note->RootBar() == 1 ? 2 : 1;
        s.clickCell(bar, 1, 1);
        QTest::mouseClick(s.review.cmdKeepNote(), Qt::LeftButton);
        s.proposeOn(1);
        s.proposeOn(1);
        QTest::mouseClick(s.review.cmdDestroyNote(), Qt::LeftButton);
        QCOMPARE(first.log.size(), 7);
        QCOMPARE(first.log.mid(0, 3), QStringList({"propose", QString("moved %1 to %2.1.1").arg(place).arg(bar),
                                                    QString("kept %1.1.1").arg(bar)}));
        QCOMPARE(first.log[3], QString("propose"));
        QVERIFY(first.log[4].startsWith("deleted ") && first.log[4].endsWith(" of 2"));
        QCOMPARE(first.log[5], QString("propose"));
        QVERIFY(first.log[6].startsWith("deleted ") && first.log[6].endsWith(" of 2"));

        s.proposals.setProposer(second);
        s.proposeOn(1);
        QTest::mouseClick(s.review.cmdKeepNote(), Qt::LeftButton);
        QCOMPARE(second.log.size(), 2);
        QCOMPARE(first.log.size(), 7);
    }

    // Placement: beside the main window while the user has not moved the window; once they
    // have, their place is kept on the screen. The place is remembered when the window
    // closes, and a closed proposal is deleted.
    void placementAndRememberedPosition() {
        Session s;
        s.host.addLayer("KICK1");
        QWidget* main = s.host.Window();
        main->setGeometry(50, 40, 500, 400);
        s.proposeOn(1);
        const QRect mainFrame = main->frameGeometry();
        QCOMPARE(s.review.frameGeometry().left(), mainFrame.right() + 1);
        QCOMPARE(s.review.frameGeometry().top(), mainFrame.top());
        QVERIFY(!s.review.UserPlaced());

        s.review.move(300, 250);
        QVERIFY(s.review.UserPlaced());
        s.proposeOn(1);
        QCOMPARE(s.review.pos(), QPoint(300, 250));

        const QRect screen = main->screen()->geometry();
        s.review.move(screen.right() - 20, screen.bottom() - 20);
        s.proposeOn(1);
        const TwipsRect r = s.review.Bounds();
        QCOMPARE(r.Left + r.Width, int32_t(twips(screen.right() + 1)));
        QCOMPARE(r.Top + r.Height, int32_t(twips(screen.bottom() + 1)));

        s.review.move(120, 90);
        const TwipsRect at = s.review.Bounds();
        s.review.close();
        QCOMPARE(s.track(1).NoteCount(), int16_t(0));  // closing deletes the proposal
        QSettings settings("Tabulonia", "Tabulonia");
        QCOMPARE(settings.value("Mutant/Left").toString(), QString::number(at.Left));
        QCOMPARE(settings.value("Mutant/Top").toString(), QString::number(at.Top));

        frmMutant next(s.host, s.host.Window());
        main->setGeometry(0, 0, 1000, 800);
        next.SetStructure(2, 4, 4, 1, true);
        // Even narrow (no hint), the window leaves a window manager room for its whole title.
        next.ShowTip(false);
        QVERIFY(next.width() >= WidthForTitle(next));
        QCOMPARE(next.Bounds().Width, int32_t(twips(next.width())) + 90);
        next.PlaceByMainWindow();
        QCOMPARE(next.Bounds().Left, at.Left);
        QCOMPARE(next.Bounds().Top, at.Top);
    }
};

QTEST_MAIN(NoteReviewWindowTest)
#include "note_review_window_test.moc"
