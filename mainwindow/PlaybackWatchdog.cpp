// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PlaybackWatchdog.h"

#include <QTimer>
#include <chrono>

namespace tabulon {

// The timer is a child of the watchdog, so it lives on the same thread as its parent and goes with
// it.
PlaybackWatchdog::PlaybackWatchdog(QObject* parent) : QObject(parent), Timer_(new QTimer(this)) {
    Timer_->setInterval(kCheckMs);
    connect(Timer_, &QTimer::timeout, this, &PlaybackWatchdog::check);
}

int64_t PlaybackWatchdog::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void PlaybackWatchdog::watch(int beatMs) {
    // Beats of 500 ms give 500 + 750 = 1250 ms; until the first report, check stretches that to
    // 500 + 4000 = 4500 ms.
    LimitMs_ = beatMs + kMarginMs;
    DeviceReported_.store(false);
    LastReportMs_.store(nowMs());
    Timer_->start();
}

void PlaybackWatchdog::release() { Timer_->stop(); }

bool PlaybackWatchdog::watching() const { return Timer_->isActive(); }

void PlaybackWatchdog::reportArrived() {
    LastReportMs_.store(nowMs());
    // Set after the stamp, because check reads this flag first: once it sees the flag, the stamp
    // is a real report's and not the start's.
    DeviceReported_.store(true);
}

void PlaybackWatchdog::check() {
    const int limit = DeviceReported_.load() ? LimitMs_ : LimitMs_ - kMarginMs + kStartGraceMs;
    if (nowMs() - LastReportMs_.load() <= limit) return;
    // Stopped before the signal, so a slot may call watch again without that being undone here.
    release();
    emit deviceStopped();
}

}  // namespace tabulon
