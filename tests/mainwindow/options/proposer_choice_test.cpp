// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "&Guided Proposals": off, the proposals are the uniform proposer's draw for draw; on, the
// guided proposer's, having learnt from every choice the user made; the option sits under
// the proposal options and is remembered across a restart of the program.
#include <QMenu>
#include <QSettings>
#include <QTest>

#include "GuidedProposer.h"
#include "HostDouble.h"
#include "ProposerChoice.h"
#include "RandomSource.h"
#include "SampleDocuments.h"
#include "UniformProposer.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

const RhythmShape kShape{2, 4, 4};
const ProposalOptions kOptionSets[] = {{false, false}, {true, false}, {false, true}, {true, true}};

QString storedSetting() { return QSettings("Tabulonia", "Tabulonia").value("Options/GuidedProposals").toString(); }

// Proposals from choice and from reference on one seed each, until count proposals or the
// first difference; true when all were equal and both used the same number of draws.
bool sameProposals(NoteProposer& choice, NoteProposer& reference, const clsTrack& layer, const ProposalOptions& o,
                   uint32_t seed, int count) {
    RandomSource a(seed), b(seed);
    for (int i = 0; i < count; ++i)
        if (choice.Propose(layer, kShape, o, a) != reference.Propose(layer, kShape, o, b)) return false;
    return a.next() == b.next();
}

}  // namespace

class ProposerChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setUpEngineAsAtStartUp(); }
    void init() { QSettings("Tabulonia", "Tabulonia").remove("Options"); }

    void onByDefaultAndAStoredChoiceIsKept();
    void offGivesTheUniformProposalsDrawForDraw();
    void onGivesTheGuidedProposalsWithWhatTheUserDid();
    void menuItemSitsUnderTheProposalOptionsAndIsRemembered();
};

void ProposerChoiceTest::onByDefaultAndAStoredChoiceIsKept() {
    QVERIFY(ProposerChoice().Guided());  // a user without settings
    QCOMPARE(storedSetting(), QString());  // nothing written by merely reading it
    QSettings("Tabulonia", "Tabulonia").setValue("Options/GuidedProposals", "False");
    QVERIFY(!ProposerChoice().Guided());
    QSettings("Tabulonia", "Tabulonia").setValue("Options/GuidedProposals", "True");
    QVERIFY(ProposerChoice().Guided());
    // Anything but "False" in the settings leaves the option at its default, on.
    QSettings("Tabulonia", "Tabulonia").setValue("Options/GuidedProposals", "yes");
    QVERIFY(ProposerChoice().Guided());
}

void ProposerChoiceTest::offGivesTheUniformProposalsDrawForDraw() {
    HostDouble host;
    host.setStructure(kShape.Bars, kShape.BeatsPerBar, kShape.TicksPerBeat);
    clsTrack& layer = host.layers.Strip(host.addLayer("KICK1")).Track();
    ProposerChoice choice;
    choice.setGuided(false);
    QVERIFY(!choice.Guided());

    UniformProposer uniform;
    for (const ProposalOptions& o : kOptionSets) QVERIFY(sameProposals(choice, uniform, layer, o, 777, 300));

    // What the user does with notes teaches the guided proposer, and changes no uniform draw.
    clsNoteInfo& kept = layer.AddNoteByPos(1, 1, 1, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
    choice.NoteKept(layer, kept);
    clsNoteInfo& deleted = layer.AddNoteByPos(1, 2, 4, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
    choice.NoteDeleted(layer, deleted);
    layer.RemoveNoteByIndex(2);
    for (const ProposalOptions& o : kOptionSets) QVERIFY(sameProposals(choice, uniform, layer, o, 4242, 300));

    // The uniform proposals differ from the guided ones on this seed, so the checks above
    // tell them apart.
    GuidedProposer guided;
    QVERIFY(!sameProposals(choice, guided, layer, {}, 777, 300));
}

void ProposerChoiceTest::onGivesTheGuidedProposalsWithWhatTheUserDid() {
    HostDouble host;
    host.setStructure(kShape.Bars, kShape.BeatsPerBar, kShape.TicksPerBeat);
    clsTrack& kick = host.layers.Strip(host.addLayer("KICK1")).Track();
    clsTrack& snare = host.layers.Strip(host.addLayer("SNARE1")).Track();
    ProposerChoice choice;
    choice.setGuided(false);
    GuidedProposer reference;

    // Choices made while the option is off are learnt all the same.
    clsNoteInfo& kept = kick.AddNoteByPos(1, 1, 1, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
    choice.NoteKept(kick, kept);
    reference.NoteKept(kick, kept);
    clsNoteInfo& moved = snare.AddNoteByPos(1, 2, 1, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
    choice.NoteMoved(snare, moved, 1, 2, 2);
    reference.NoteMoved(snare, moved, 1, 2, 2);
    for (int i = 0; i < 3; ++i) {
        clsNoteInfo& deleted = snare.AddNoteByPos(1, 3 - i % 2, 3, 0.5f, 0.0f, 1.0f, true, false, false, false, 0);
        choice.NoteDeleted(snare, deleted);
        reference.NoteDeleted(snare, deleted);
        snare.RemoveNoteByIndex(snare.NoteCount());
    }

    choice.setGuided(true);
    QVERIFY(choice.Guided());
    for (const ProposalOptions& o : kOptionSets) {
        QVERIFY(sameProposals(choice, reference, kick, o, 99, 200));
        QVERIFY(sameProposals(choice, reference, snare, o, 99, 200));
    }
    GuidedProposer unaware;  // the same proposer without what the user did
    QVERIFY(!sameProposals(choice, unaware, snare, {}, 99, 200));
    QVERIFY(choice.GuidedOne().AllBarsRate(snare) < GuidedProposer().AllBarsRate(snare));

    // A removed layer and a new rhythm are forgotten.
    choice.LayerRemoved(snare);
    QCOMPARE(choice.GuidedOne().AllBarsRate(snare), GuidedProposer().AllBarsRate(snare));
    choice.Reset();
    GuidedProposer fresh;
    QVERIFY(sameProposals(choice, fresh, kick, {}, 5, 200));

    // Off again: uniform once more.
    choice.setGuided(false);
    UniformProposer uniform;
    QVERIFY(sameProposals(choice, uniform, kick, {}, 5, 200));
}

void ProposerChoiceTest::menuItemSitsUnderTheProposalOptionsAndIsRemembered() {
    QMenu options;
    options.addAction("Beat-&Clicks");
    options.addSeparator();
    options.addAction("&Normal Notes");
    QAction* single = options.addAction("&Single Notes");
    options.addSeparator();
    options.addAction("&Explain Options");

    QAction* item = nullptr;
    {
        ProposerChoice choice;
        item = choice.addMenuItem(options, single);
        QCOMPARE(item->text(), QStringLiteral("&Guided Proposals"));
        QVERIFY(item->isCheckable());
        QVERIFY(item->isChecked());
        const QList<QAction*> actions = options.actions();
        QCOMPARE(actions.indexOf(item), actions.indexOf(single) + 1);

        item->trigger();
        QVERIFY(!choice.Guided());
        QCOMPARE(storedSetting(), QStringLiteral("False"));
        delete item;
    }
    {
        // A restart: the new choice reads the setting and its item shows it.
        ProposerChoice choice;
        QVERIFY(!choice.Guided());
        item = choice.addMenuItem(options, single);
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(choice.Guided());
        QCOMPARE(storedSetting(), QStringLiteral("True"));
        delete item;
    }
    QVERIFY(ProposerChoice().Guided());
}

QTEST_MAIN(ProposerChoiceTest)
#include "proposer_choice_test.moc"
