// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Watches the event loop of the thread that creates it from a thread of its own: a timer on
// the watched thread stamps the clock every 100 ms, and when no stamp has come for longer
// than the limit the detector prints what it was given and aborts the watched thread, so
// that a sanitizer (or a core dump) shows where that thread is stuck.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <string>
#include <thread>

class QTimer;

namespace monkey {

class StallDetector : public QObject {
    Q_OBJECT
public:
    // report() is called on the detector's thread when the loop has stalled.
    StallDetector(std::chrono::milliseconds limit, std::function<std::string()> report, QObject* parent);
    ~StallDetector() override;

    // The longest time between two stamps so far.
    std::chrono::milliseconds longestPause() const;

private:
    static int64_t nowMs();
    void watch();

    const int64_t limitMs_;
    std::function<std::string()> report_;
    pthread_t watched_;
    QTimer* heartbeat_;
    std::atomic<int64_t> lastBeatMs_;
    std::atomic<int64_t> longestMs_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace monkey
