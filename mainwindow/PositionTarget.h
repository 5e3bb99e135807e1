// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the engine's position notices go: one listener at a time (the main window). The
// engine calls from its own threads and from the listener's thread (the start notice inside
// play_start). A notice from another thread reaches the listener under a lock, so once
// Clear has returned no such notice is still inside the listener and none comes later: a
// window can clear itself and be destroyed while the loop's last notices arrive. Notices on
// the listener's own thread call it directly, without the lock, so that what they set off
// there may stop or start playback.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>

namespace tabulon {

class PositionListener {
public:
    virtual void relayPosition(int32_t bar, int32_t beat) = 0;

protected:
    ~PositionListener() = default;
};

class PositionTarget {
public:
    // The listener, on the calling thread.
    void Set(PositionListener* listener);
    // Forgets listener if it is the one notices go to.
    void Clear(const PositionListener* listener);
    void Deliver(int32_t bar, int32_t beat);

private:
    std::mutex Lock_;
    PositionListener* Listener_ = nullptr;
    std::thread::id Home_;
};

}  // namespace tabulon
