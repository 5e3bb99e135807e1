// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PositionTarget.h"

namespace tabulon {

void PositionTarget::Set(PositionListener* listener) {
    std::lock_guard lock(Lock_);
    Listener_ = listener;
    Home_ = std::this_thread::get_id();
}

void PositionTarget::Clear(const PositionListener* listener) {
    std::lock_guard lock(Lock_);
    if (Listener_ == listener) Listener_ = nullptr;
}

void PositionTarget::Deliver(int32_t bar, int32_t beat) {
    std::unique_lock lock(Lock_);
    PositionListener* listener = Listener_;
    if (!listener) return;
    // On the listener's thread nothing can clear it meanwhile.
    if (std::this_thread::get_id() == Home_) lock.unlock();
    listener->relayPosition(bar, beat);
}

}  // namespace tabulon
