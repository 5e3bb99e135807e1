// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Playing and stopping the loop from the window: the buttons and the space key, the
// marker following the engine's beats, notices dropped after a stop, a device that cannot
// be opened, and the beat-clicks switch in the menu and on the tool row.
#include <QAction>
#include <QFrame>
#include <QTest>
#include <QToolButton>
#include <vector>

#include "GroupCheck.h"
#include "LoopDisplay.h"
#include "WindowFixture.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

bool loopHasSound() {
    std::vector<int32_t> loop(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(loop.data(), int32_t(loop.size()));
    for (int32_t v : loop)
        if (v != 0) return true;
    return false;
}

// The cell the display marks as playing, or -1 when none.
int markedCell(LoopDisplay& display) {
    const std::vector<int> marks = display.PlayMarks();
    return marks.empty() ? -1 : marks.back();
}

}  // namespace

class WindowTransportTest : public QObject {
    Q_OBJECT
private slots:
    void playAndStopButtons() {
        WindowUnderTest w;
        w->show();
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(w->bMasterPlaying());
        QCOMPARE(markedCell(w->PosDisplay1()), w->PosDisplay1().CellIndex(1, 1, 1));
        QCOMPARE(QApplication::focusWidget() == w->picLayout || !w->isActiveWindow(), true);
        QTest::mouseClick(w->cmdStop, Qt::LeftButton);
        QVERIFY(!w->bMasterPlaying());
        QVERIFY(w->PosDisplay1().PlayMarks().empty());
        QVERIFY(w.messages.texts.empty());
    }

    void spaceStartsAndStops() {
        WindowUnderTest w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QTest::keyClick(w->picLayout, Qt::Key_Space);
        QVERIFY(w->bMasterPlaying());
        QTest::keyClick(w->PosDisplay1().window(), Qt::Key_Space);
        QVERIFY(!w->bMasterPlaying());
        QTest::keyClick(w->cmdPlay, Qt::Key_Space);  // from any control of the window
        QVERIFY(w->bMasterPlaying());
        w->StopAll();
    }

    // The engine reports each beat on its own thread; the display must see them on the
    // window's thread, in order, wrapping from the last beat to the first.
    void markerFollowsTheBeatsInOrder() {
        WindowUnderTest w;
        w->show();
        w->StartMaster(1, 1, 1);
        LoopDisplay& display = w->PosDisplay1();
        std::vector<int> beats{display.PlayBeat()};
        QObject::connect(w.window.get(), &frmTabulon::positionShown, [&](int bar, int beat) {
            QCOMPARE(bar, 1);
            beats.push_back(beat);
        });
        QVERIFY(waitFor([&] { return beats.size() >= 6; }));
        beats.resize(6);
        QCOMPARE(beats, (std::vector<int>{1, 2, 3, 4, 1, 2}));
        QCOMPARE(display.PlayMarks().size(), size_t(1));
    }

    void noMarkerAfterStop() {
        WindowUnderTest w;
        w->StartMaster(1, 1, 1);
        QVERIFY(waitFor([&] { return w->PosDisplay1().PlayBeat() == 2; }));
        w->StopAll();
        // Notices still on their way from the engine's thread are dropped.
        QTest::qWait(700);
        QVERIFY(w->PosDisplay1().PlayMarks().empty());
        QVERIFY(!w->bMasterPlaying());
    }

    void pressingStartWhilePlayingRestartsFromTheTop() {
        WindowUnderTest w;
        w->StartMaster(1, 1, 1);
        QVERIFY(waitFor([&] { return w->PosDisplay1().PlayBeat() == 3; }));
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(w->bMasterPlaying());
        QCOMPARE(w->PosDisplay1().PlayMarks(), std::vector<int>{0});
    }

    void deviceThatCannotOpen() {
        // The virtual device refuses to open when its capture file cannot be created.
        qputenv("MIXCORE_AUDIO_CAPTURE", "/nonexistent-folder/capture.raw");
        WindowUnderTest w;
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        qunsetenv("MIXCORE_AUDIO_CAPTURE");
        QVERIFY(!w->bMasterPlaying());
        QCOMPARE(w.messages.texts, std::vector<std::string>{"Couldn't open wave output device."});
        QCOMPARE(w.messages.titles, std::vector<std::string>{"Tabulon"});
        QVERIFY(w->PosDisplay1().PlayMarks().empty());
    }

    // A sound device that stops playing mid-loop (its sound server died): the window stops
    // the loop and says so once; Play then opens the device afresh and the marker moves.
    void lostSoundDeviceStopsTheLoopAndSaysSoOnce() {
        struct ClearStall {
            ~ClearStall() { test_device_stall(0); }
        } clearStall;
        WindowUnderTest w;
        w->show();
        test_device_stall(2 * 22050);  // two beats at the first rhythm's 120 beats a minute
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(w->bMasterPlaying());
        QVERIFY(waitFor([&] { return !w.messages.texts.empty(); }));
        QVERIFY(QString::fromStdString(w.messages.texts[0]).startsWith("The sound device stopped: "));
        QCOMPARE(w.messages.titles, std::vector<std::string>{"Tabulon"});
        QVERIFY(!w->bMasterPlaying());
        QVERIFY(w->PosDisplay1().PlayMarks().empty());
        QTest::qWait(1500);
        QCOMPARE(w.messages.texts.size(), size_t(1));

        test_device_stall(0);
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(w->bMasterPlaying());
        QVERIFY(waitFor([&] { return w->PosDisplay1().PlayBeat() == 4; }));
        QCOMPARE(w.messages.texts.size(), size_t(1));
    }

    // A sound stopped on purpose while the window still counts as playing is no fault.
    void stoppedSoundIsNoLostDevice() {
        WindowUnderTest w;
        w->StartMaster(1, 1, 1);
        w->StopSound();
        QTest::qWait(1500);
        QVERIFY(w.messages.texts.empty());
        QVERIFY(w->bMasterPlaying());
    }

    void stopSoundKeepsTheFlag() {
        WindowUnderTest w;
        w->StartMaster(1, 1, 1);
        w->StopSound();
        QVERIFY(w->bMasterPlaying());
        QVERIFY(w->PosDisplay1().PlayMarks().empty());
        // The change that follows still finds the loop playing and starts it again.
        w->ChangeLoop([] {});
        QVERIFY(w->bMasterPlaying());
        QCOMPARE(w->PosDisplay1().PlayMarks(), std::vector<int>{0});
    }

    void changeLoopRestartsOnlyWhatPlayed() {
        WindowUnderTest w;
        int changes = 0;
        w->ChangeLoop([&] { ++changes; });
        QCOMPARE(changes, 1);
        QVERIFY(!w->bMasterPlaying());
        QVERIFY(!w->bFileSaved());
        QVERIFY(w->ReverbMonitor().MasterChanged());

        w->setFileSaved(true);
        w->StartMaster(1, 1, 1);
        QVERIFY(!w->ReverbMonitor().MasterChanged());  // rebuilt before playing
        w->ChangeLoop([&] { QVERIFY(!w->bMasterPlaying()); }, false, false);
        QVERIFY(w->bMasterPlaying());
        QVERIFY(w->bFileSaved());
        QVERIFY(!w->ReverbMonitor().MasterChanged());
    }

    void metronomeFromTheMenuWhileStopped() {
        WindowUnderTest w;
        w->mnuClicks->trigger();
        QVERIFY(!w->mnuClicks->isChecked());
        QVERIFY(!w->ncbMetro->Value());
        QVERIFY(!w->Song().MetronomeOn());
        QVERIFY(!loopHasSound());
        QVERIFY(!w->bMasterPlaying());  // switching does not start playback
        QVERIFY(w->ReverbMonitor().MasterChanged());

        w->mnuClicks->trigger();
        QVERIFY(w->mnuClicks->isChecked());
        QVERIFY(w->ncbMetro->Value());
        QVERIFY(loopHasSound());
        QVERIFY(!w->bMasterPlaying());
    }

    void metronomeToggleWhilePlaying() {
        WindowUnderTest w;
        w->show();
        w->StartMaster(1, 1, 1);
        QVERIFY(waitFor([&] { return w->PosDisplay1().PlayBeat() == 2; }));
        QTest::mouseClick(w->ncbMetro, Qt::LeftButton);
        QVERIFY(!w->ncbMetro->Value());
        QVERIFY(!w->mnuClicks->isChecked());
        QVERIFY(!loopHasSound());
        // Restarted from the first beat, with the reverb brought up to date first.
        QVERIFY(w->bMasterPlaying());
        QCOMPARE(w->PosDisplay1().PlayMarks(), std::vector<int>{0});
        QVERIFY(!w->ReverbMonitor().MasterChanged());

        QTest::mouseClick(w->ncbMetro, Qt::LeftButton);
        QVERIFY(w->mnuClicks->isChecked());
        QVERIFY(w->Song().MetronomeOn());
        QVERIFY(loopHasSound());
        QVERIFY(w->bMasterPlaying());
    }

    void disableAndEnableForm() {
        WindowUnderTest w;
        w->DisableForm();
        QVERIFY(!w->isEnabled());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        w->EnableForm();
        QVERIFY(w->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(WindowTransportTest)
#include "window_transport_test.moc"
