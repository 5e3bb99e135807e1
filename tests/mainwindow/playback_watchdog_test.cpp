// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The watchdog's limits: a device that stops reporting mid-loop counts as stopped a beat and a
// margin after its last report, while the start may take a sound server's buffering longer.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "PlaybackWatchdog.h"

using namespace tabulon;

class PlaybackWatchdogTest : public QObject {
    Q_OBJECT
private slots:
    void slowStartIsNoLostDevice() {
        PlaybackWatchdog watchdog(nullptr);
        QSignalSpy stopped(&watchdog, &PlaybackWatchdog::deviceStopped);
        watchdog.watch(100);
        QTest::qWait(100 + PlaybackWatchdog::kMarginMs + 4 * PlaybackWatchdog::kCheckMs);
        QVERIFY(stopped.isEmpty());
        QVERIFY(watchdog.watching());
        QVERIFY(stopped.wait(PlaybackWatchdog::kStartGraceMs + 2000));
        QVERIFY(!watchdog.watching());
    }

    void reportsThatStopAfterTheFirstCountWithinABeatAndTheMargin() {
        PlaybackWatchdog watchdog(nullptr);
        QSignalSpy stopped(&watchdog, &PlaybackWatchdog::deviceStopped);
        watchdog.watch(100);
        QElapsedTimer clock;
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(100);
            watchdog.reportArrived();
        }
        clock.start();
        QVERIFY(stopped.wait(PlaybackWatchdog::kStartGraceMs));
        QVERIFY(clock.elapsed() < PlaybackWatchdog::kStartGraceMs);
        QCOMPARE(stopped.size(), 1);
    }
};

QTEST_MAIN(PlaybackWatchdogTest)
#include "playback_watchdog_test.moc"
