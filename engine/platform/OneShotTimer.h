// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One-shot timers that call back on a single timer thread of the process, each with the
// 32-bit user value it was set with. The thread lives as long as the process and is never
// joined, so a callback may stop and close any wave device.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace mixcore {

class OneShotTimer {
public:
    using Callback = void (*)(uint32_t user);

    // Calls callback(user) on the timer thread once delay has passed. False when the timer
    // thread cannot be started or already holds its maximum of pending timers; the callback
    // is then never called.
    static bool set(std::chrono::milliseconds delay, Callback callback, uint32_t user);

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point due;
        uint64_t order;  // equal due times run in the order they were set
        Callback callback;
        uint32_t user;
    };
    static constexpr std::size_t max_pending = 64;

    OneShotTimer();
    static OneShotTimer& instance();
    bool add(std::chrono::milliseconds delay, Callback callback, uint32_t user);
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> pending_;
    uint64_t next_order_ = 0;
};

}  // namespace mixcore
