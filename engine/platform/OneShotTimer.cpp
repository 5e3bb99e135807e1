// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OneShotTimer.h"

#include <algorithm>
#include <thread>

namespace mixcore {

OneShotTimer::OneShotTimer() {
    pending_.reserve(max_pending);  // no allocation when a timer is set
    std::thread([this] { run(); }).detach();
}

OneShotTimer& OneShotTimer::instance() {
    // Never destroyed: timer callbacks may still be due while the process exits.
    static OneShotTimer* timer = new OneShotTimer;
    return *timer;
}

bool OneShotTimer::set(std::chrono::milliseconds delay, Callback callback, uint32_t user) {
    try {
        return instance().add(delay, callback, user);
    } catch (...) {
        return false;  // the timer thread could not be started
    }
}

bool OneShotTimer::add(std::chrono::milliseconds delay, Callback callback, uint32_t user) {
    std::lock_guard lock(mutex_);
    if (pending_.size() >= max_pending) return false;
    pending_.push_back({Clock::now() + delay, next_order_++, callback, user});
    wake_.notify_one();
    return true;
}

void OneShotTimer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (pending_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (Clock::now() < first->due) {
            wake_.wait_until(lock, first->due);  // an earlier timer may arrive meanwhile
            continue;
        }
        const Pending due = *first;
        pending_.erase(first);
        lock.unlock();  // callbacks take the engine's lock; never hold ours meanwhile
        try {
            due.callback(due.user);
        } catch (...) {
        }
        lock.lock();
    }
}

}  // namespace mixcore
