// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Notices a loop that plays on in the window's eyes while the sound device has stopped
// playing it (a sound server that died, a device unplugged). The engine reports every beat
// it plays, so a loop from which no report has come for a beat and a margin has lost its
// device. Reports are stamped where they arrive (any thread); a timer on the window's
// thread compares the stamp with the clock.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>

class QTimer;

namespace tabulon {

class PlaybackWatchdog : public QObject {
    Q_OBJECT
public:
    // How long past the beat's own length a report may be late before the device counts
    // as stopped, and how often that is checked.
    static constexpr int kMarginMs = 750;
    static constexpr int kCheckMs = 100;
    // Before the device's first report a start may take longer: a sound server buffers up to
    // a couple of seconds before the first beat is heard.
    static constexpr int kStartGraceMs = 4000;

    explicit PlaybackWatchdog(QObject* parent);

    // Starts watching a loop whose beats last beatMs; the start counts as its first report,
    // and the device's first report may take the start grace longer than a beat.
    void watch(int beatMs);
    // Stops watching: the loop was stopped on purpose.
    void release();
    bool watching() const;
    // A position report has arrived. Safe on any thread.
    void reportArrived();

signals:
    // No report came in time; raised once, after which the watchdog is released.
    void deviceStopped();

private:
    void check();
    static int64_t nowMs();

    QTimer* Timer_;
    int LimitMs_ = 0;
    std::atomic<int64_t> LastReportMs_{0};
    std::atomic<bool> DeviceReported_{false};
};

}  // namespace tabulon
