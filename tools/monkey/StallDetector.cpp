// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "StallDetector.h"

#include <QTimer>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace monkey {

// Times how long the creating thread goes without returning to its event loop, and ends the
// process when that takes too long. The two threads communicate through atomics: the timer's slot
// stores each beat and the longest gap, while watch() compares the last beat with the clock. The
// thread is started last, once the first stamp and the report are in place, and the destructor
// sets the stop flag before joining it.
StallDetector::StallDetector(std::chrono::milliseconds limit, std::function<std::string()> report,
                             QObject* parent)
    : QObject(parent),
      limitMs_(limit.count()),
      report_(std::move(report)),
      watched_(pthread_self()),
      heartbeat_(new QTimer(this)),
      lastBeatMs_(nowMs()) {
    heartbeat_->setInterval(100);
    connect(heartbeat_, &QTimer::timeout, this, [this] {
        const int64_t now = nowMs();
        const int64_t pause = now - lastBeatMs_.exchange(now);
        if (pause > longestMs_.load()) longestMs_.store(pause);
    });
    heartbeat_->start();
    thread_ = std::thread([this] { watch(); });
}

StallDetector::~StallDetector() {
    stopping_.store(true);
    thread_.join();
}

int64_t StallDetector::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::chrono::milliseconds StallDetector::longestPause() const {
    return std::chrono::milliseconds(longestMs_.load());
}

void StallDetector::watch() {
    while (!stopping_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int64_t stalled = nowMs() - lastBeatMs_.load();
        if (stalled <= limitMs_) continue;
        const std::string text = "monkey: the event loop has stalled for " + std::to_string(stalled) +
                                 " ms\n" + report_();
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        // The watched thread's stack tells where it is stuck (sanitizers print it on abort).
        pthread_kill(watched_, SIGABRT);
        // Gives the abort time to end the process; if it is still alive after that, _exit leaves
        // with status 3 without running destructors or exit handlers.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        _exit(3);
    }
}

}  // namespace monkey
