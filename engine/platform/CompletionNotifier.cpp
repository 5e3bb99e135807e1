// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CompletionNotifier.h"

#include <semaphore.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "SpscRing.h"

namespace mixcore {

struct CompletionNotifier::Shared {
    Shared(CompletionHandler h, void* c) : handler(h), context(c) {
        if (sem_init(&wake, 0, 0) != 0) throw std::system_error(errno, std::generic_category());
    }
    ~Shared() { sem_destroy(&wake); }

    CompletionHandler handler;
    void* context;
    SpscRing<WaveHeader*, 256> backlog;
    // sem_post is async-signal-safe and lock-free, so the audio callback may wake us.
    sem_t wake;
    std::atomic<bool> stopping{false};
    // Counts of notices posted, taken up by the thread and done with (handled or dropped);
    // notices numbered below drop_below (from 0, in posting order) are dropped.
    std::atomic<uint64_t> posted{0};
    std::atomic<uint64_t> taken{0};
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> drop_below{0};
};

CompletionNotifier::CompletionNotifier(CompletionHandler handler, void* context)
    : shared_(std::make_shared<Shared>(handler, context)), thread_(run, shared_) {}

CompletionNotifier::~CompletionNotifier() { stop(); }

bool CompletionNotifier::post(WaveHeader* header) {
    uint32_t flags = header->flags.load(std::memory_order_relaxed);
    while (!header->flags.compare_exchange_weak(flags, (flags & ~WaveHeader::queued) | WaveHeader::done,
                                                std::memory_order_acq_rel)) {
    }
    if (!shared_->backlog.push(header)) return false;
    shared_->posted.fetch_add(1);
    sem_post(&shared_->wake);
    return true;
}

bool CompletionNotifier::drop_posted() {
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return false;
    Shared& s = *shared_;
    const uint64_t posted = s.posted.load();
    s.drop_below.store(posted);
    // The thread counts a notice as taken before it reads drop_below, and we read taken after
    // setting it (all sequentially consistent): a notice not yet counted will see the new
    // bound and be dropped; one already taken may be in its handler, so it is waited for.
    const uint64_t in_hand = std::min(posted, s.taken.load());
    for (uint64_t done = s.done.load(); done < in_hand; done = s.done.load()) s.done.wait(done);
    return true;
}

void CompletionNotifier::stop() {
    if (!thread_.joinable()) return;
    shared_->stopping.store(true, std::memory_order_release);
    sem_post(&shared_->wake);
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();  // the thread holds its own share of the state and ends by itself
    else
        thread_.join();
}

void CompletionNotifier::run(std::shared_ptr<Shared> shared) {
    for (;;) {
        while (sem_wait(&shared->wake) != 0 && errno == EINTR) {
        }
        const bool stopping = shared->stopping.load(std::memory_order_acquire);
        WaveHeader* header = nullptr;
        while (shared->backlog.pop(header)) {
            const uint64_t number = shared->taken.fetch_add(1);
            if (number >= shared->drop_below.load()) {
                try {
                    shared->handler(header, shared->context);
                } catch (...) {
                    // A handler's failure must not end the thread that reports the others.
                }
            }
            shared->done.store(number + 1);
            shared->done.notify_all();
        }
        if (stopping) return;
    }
}

}  // namespace mixcore
