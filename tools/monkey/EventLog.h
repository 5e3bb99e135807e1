// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the monkey has done, one line per event: appended (and flushed) to a file as it
// happens, so that the last events survive a crash, and kept in memory for a report.
#pragma once

#include <QString>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace monkey {

class EventLog {
public:
    // path may be empty: memory only.
    explicit EventLog(const QString& path);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void add(const QString& event);
    long count() const;
    // The last n events, oldest first, one a line. Safe on any thread.
    std::string last(std::size_t n) const;

private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::deque<std::string> recent_;
    long count_ = 0;
};

}  // namespace monkey
