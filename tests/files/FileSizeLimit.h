// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A disk that fills up: while an object of this class lives, no file of the process may
// grow beyond a few bytes, so writing fails the way a full disk fails (with "File too
// large" instead of "No space left on device"), even for root. The signal that would
// otherwise end the process is ignored meanwhile.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace tabulon::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes = 8) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved_;
        tiny.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace tabulon::testing
