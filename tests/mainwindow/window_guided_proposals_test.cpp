// "&Guided Proposals" in the window: under the two proposal options, off on a first run,
// switching the proposer the window proposes with, and checked again after a restart.
#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include "ProposerChoice.h"
#include "WindowFixture.h"

using namespace tabulon;
using namespace tabulon::testing;

// Compares the menu item, the proposer the window hands out and the stored setting with one
// another. A restart is played by destroying one window at the end of its block and building the
// next on the same settings.
class WindowGuidedProposalsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function, so a choice stored by one test cannot spoil
    // another's first run.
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

    void offOnAFirstRunAndRememberedAcrossARestart() {
        {
            WindowUnderTest w;
            QVERIFY(!w->mnuGuidedProposals->isChecked());
            QVERIFY(!w->Proposers().Guided());
            // Compares addresses, so it must be the very same object; the cast gives QCOMPARE two
            // pointers of one type.
            QCOMPARE(&w->Proposers().Current(), static_cast<NoteProposer*>(&w->Proposers().Uniform()));
            w->mnuGuidedProposals->trigger();
            QVERIFY(w->Proposers().Guided());
            QCOMPARE(&w->Proposers().Current(), static_cast<NoteProposer*>(&w->Proposers().GuidedOne()));
        }
        // Read after the first window is gone, as the next one will find it.
        QCOMPARE(QSettings("Tabulonia", "Tabulonia").value("Options/GuidedProposals").toString(), QStringLiteral("True"));
        {
            WindowUnderTest w;
            QVERIFY(w->mnuGuidedProposals->isChecked());
            QVERIFY(w->Proposers().Guided());
            w->mnuGuidedProposals->trigger();
            QVERIFY(!w->Proposers().Guided());
        }
        // The third window shows that switching off is remembered too, not just switching on.
        WindowUnderTest w;
        QVERIFY(!w->mnuGuidedProposals->isChecked());
    }
};

QTEST_MAIN(WindowGuidedProposalsTest)
#include "window_guided_proposals_test.moc"
