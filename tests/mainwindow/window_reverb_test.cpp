// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reverb menu and the reverb toggle: marks, toggle and tooltip in step, the monitor's
// lines and switch, the last preset brought back by the toggle, and choices that change
// nothing leaving the loop alone.
#include <QAction>
#include <QTest>

#include "GroupCheck.h"
#include "LoopDisplay.h"
#include "WindowFixture.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// Which of "&Off", "1 Tick Delay", "3 Tick Delay", "Multiple Delay" carry a check mark.
std::vector<bool> marks(frmTabulon& w) {
    return {w.mnuNoReverb->isChecked(), w.mnuReverb[0]->isChecked(), w.mnuReverb[1]->isChecked(),
            w.mnuReverb[2]->isChecked()};
}

}  // namespace

class WindowReverbTest : public QObject {
    Q_OBJECT
private slots:
    void presetsFromTheMenu_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("lines");
        QTest::addColumn<float>("wet");
        QTest::newRow("1 Tick Delay") << 0 << "Reverb (1 Tick Delay)" << 3 << 0.05f;
        QTest::newRow("3 Tick Delay") << 1 << "Reverb (3 Tick Delay)" << 3 << 0.055f;
        QTest::newRow("Multiple Delay") << 2 << "Reverb (Multiple Delay)" << 9 << 0.025f;
    }
    void presetsFromTheMenu() {
        QFETCH(int, index);
        QFETCH(QString, tip);
        QFETCH(int, lines);
        QFETCH(float, wet);
        WindowUnderTest w;
        w->mnuReverb[index]->trigger();
        std::vector<bool> expected(4, false);
        expected[size_t(index + 1)] = true;
        QCOMPARE(marks(*w), expected);
        QVERIFY(w->chkReverb->Value());
        QCOMPARE(w->chkReverb->toolTip(), tip);
        QVERIFY(w->ReverbMonitor().ReverbOn());
        QVERIFY(w->ReverbMonitor().MasterChanged());
        QCOMPARE(int(w->ReverbMonitor().lines().size()), lines);
        QCOMPARE(w->ReverbMonitor().wetvolume(), wet);
        QCOMPARE(int(w->ReverbTypeIndex()), index);
        QVERIFY(!w->bMasterPlaying());

        w->mnuNoReverb->trigger();
        QCOMPARE(marks(*w), (std::vector<bool>{true, false, false, false}));
        QVERIFY(!w->chkReverb->Value());
        QVERIFY(!w->ReverbMonitor().ReverbOn());
        QCOMPARE(w->chkReverb->toolTip(), tip);  // the tooltip names the last preset
    }

    void toggleBringsBackTheLastPreset() {
        WindowUnderTest w;
        w->show();
        w->mnuReverb[2]->trigger();
        QTest::mouseClick(w->chkReverb, Qt::LeftButton);  // off
        QCOMPARE(marks(*w), (std::vector<bool>{true, false, false, false}));
        QVERIFY(!w->ReverbMonitor().ReverbOn());
        QTest::mouseClick(w->chkReverb, Qt::LeftButton);  // on again
        QCOMPARE(marks(*w), (std::vector<bool>{false, false, false, true}));
        QVERIFY(w->ReverbMonitor().ReverbOn());
        QCOMPARE(int(w->ReverbMonitor().lines().size()), 9);
        QCOMPARE(w->chkReverb->toolTip(), QStringLiteral("Reverb (Multiple Delay)"));
    }

    void toggleOnFromStartPicksTheFirstPreset() {
        WindowUnderTest w;
        w->show();
        QTest::mouseClick(w->chkReverb, Qt::LeftButton);
        QCOMPARE(marks(*w), (std::vector<bool>{false, true, false, false}));
        QVERIFY(w->ReverbMonitor().ReverbOn());
    }

    // A choice that is already in force neither stops nor restarts the loop: the marker
    // keeps its beat instead of jumping back to the first one.
    void choosingWhatIsOnLeavesTheLoopPlaying() {
        WindowUnderTest w;
        w->mnuReverb[1]->trigger();
        w->StartMaster(1, 1, 1);
        QVERIFY(waitFor([&] { return w->PosDisplay1().PlayBeat() == 3; }));
        w->mnuReverb[1]->trigger();
        QCOMPARE(w->PosDisplay1().PlayBeat(), int16_t(3));
        QCOMPARE(marks(*w), (std::vector<bool>{false, false, true, false}));
        QVERIFY(!w->ReverbMonitor().MasterChanged());
        QVERIFY(w->bMasterPlaying());

        w->mnuNoReverb->trigger();  // a real change: stopped, switched, restarted
        QCOMPARE(w->PosDisplay1().PlayMarks(), std::vector<int>{0});
        QVERIFY(w->bMasterPlaying());
        QVERIFY(!w->ReverbMonitor().ReverbOn());

        QVERIFY(waitFor([&] { return w->PosDisplay1().PlayBeat() == 3; }));
        w->mnuNoReverb->trigger();
        QCOMPARE(w->PosDisplay1().PlayBeat(), int16_t(3));
        QVERIFY(w->mnuNoReverb->isChecked());
    }

    void presetChangeWhilePlayingRebuildsBeforeRestarting() {
        WindowUnderTest w;
        w->StartMaster(1, 1, 1);
        w->mnuReverb[0]->trigger();
        QVERIFY(w->bMasterPlaying());
        QVERIFY(!w->ReverbMonitor().MasterChanged());
        QVERIFY(w->isEnabled());
        QCOMPARE(w->PosDisplay1().PlayMarks(), std::vector<int>{0});
    }
};

QTEST_MAIN(WindowReverbTest)
#include "window_reverb_test.moc"
