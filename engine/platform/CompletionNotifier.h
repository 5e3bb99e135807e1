// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The completion thread of a wave device: devices post each finished header from wherever
// they finish it (a real-time audio callback included) and this thread calls the completion
// handler for it, in order, away from both the caller and the audio callback.
#pragma once

#include <memory>
#include <thread>

#include "WaveFormat.h"

namespace mixcore {

class CompletionNotifier {
public:
    // Starts the thread; throws std::system_error when it cannot.
    CompletionNotifier(CompletionHandler handler, void* context);
    ~CompletionNotifier();
    CompletionNotifier(const CompletionNotifier&) = delete;
    CompletionNotifier& operator=(const CompletionNotifier&) = delete;

    // Marks the header done and wakes the thread. Real-time safe: no lock, no allocation,
    // no blocking. One poster at a time. False if the backlog is full (never in practice:
    // a device holds far fewer headers than the backlog).
    bool post(WaveHeader* header);

    // Every notice posted before the call and not yet handled is dropped (its header stays
    // done, the handler never sees it), and a notice being handled at the call is waited
    // for, so that a device reset and reused hands nothing stale to the run that follows.
    // False, doing nothing, when called on the notifier's own thread, which cannot wait for
    // itself.
    bool drop_posted();

    // Delivers every notice posted so far, then ends the thread. Called from the thread
    // itself (a handler that closes its own device), it lets the thread finish on its own.
    void stop();

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace mixcore
