// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EventLog.h"

namespace monkey {

namespace {
// Bounds only the copy in memory; the file, when open, gets every event.
constexpr std::size_t kKept = 200;
}

// Mode "w" empties an earlier log. If the open fails, file_ stays null and events are kept in
// memory only.
EventLog::EventLog(const QString& path) {
    if (!path.isEmpty()) file_ = std::fopen(path.toLocal8Bit().constData(), "w");
}

EventLog::~EventLog() {
    if (file_ != nullptr) std::fclose(file_);
}

void EventLog::add(const QString& event) {
    std::lock_guard lock(mutex_);
    // Numbered under the lock, so numbers and line order agree across threads.
    std::string line = std::to_string(++count_) + " " + event.toStdString();
    if (file_ != nullptr) {
        std::fprintf(file_, "%s\n", line.c_str());
        std::fflush(file_);
    }
    recent_.push_back(std::move(line));
    if (recent_.size() > kKept) recent_.pop_front();
}

long EventLog::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::string EventLog::last(std::size_t n) const {
    std::lock_guard lock(mutex_);
    std::string out;
    // With 200 kept and n = 30, starts at 170; the test keeps the unsigned subtraction from
    // wrapping.
    const std::size_t from = recent_.size() > n ? recent_.size() - n : 0;
    for (std::size_t i = from; i < recent_.size(); ++i) out += recent_[i] + "\n";
    return out;
}

}  // namespace monkey
