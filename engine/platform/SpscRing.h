// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A fixed-size ring of values passed from one producer to one consumer without locks or
// allocation, so a real-time audio callback may use either end. Several threads may take
// the producer (or consumer) role, as long as something else orders them one at a time.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace mixcore {

template <typename T, std::size_t Capacity>
class SpscRing {
public:
    // False when the ring is full.
    bool push(T value) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) % slots_.size();
        if (next == head_.load(std::memory_order_acquire)) return false;
        slots_[tail] = value;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // False when the ring is empty.
    bool pop(T& value) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        value = slots_[head];
        head_.store((head + 1) % slots_.size(), std::memory_order_release);
        return true;
    }

private:
    std::array<T, Capacity + 1> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

}  // namespace mixcore
