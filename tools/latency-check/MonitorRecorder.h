// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Records the null sink's monitor through parec and notes the moment of every onset: a
// loud sample after at least 50 ms without one. (Not "after 50 ms below a quiet level": a
// server that resamples its monitor, as PipeWire does from 48000 Hz, rings a little before
// each edge, and that ringing would hide the onset.) Each block read is
// stamped on arrival (CLOCK_MONOTONIC, the clock std::chrono::steady_clock reads), and an
// onset's time is the block's stamp less the duration of the samples after it, so the
// recording path's own delay counts against the sound device, never for it.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <atomic>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace latency {

using Clock = std::chrono::steady_clock;

inline double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class MonitorRecorder {
public:
    // source: the monitor to record ("nullsink.monitor" unless LATENCY_MONITOR says otherwise).
    MonitorRecorder() {
        const char* monitor = std::getenv("LATENCY_MONITOR");
        std::string device = monitor ? monitor : "nullsink.monitor";
        const char* argv[] = {"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                              "--latency-msec=2", "-d", device.c_str(), nullptr};
        int ends[2];
        if (pipe(ends) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        if (posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
            fd_ = ends[0];
            reader_ = std::thread([this] { read(); });
        } else {
            close(ends[0]);
        }
        close(ends[1]);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~MonitorRecorder() {
        if (fd_ < 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        if (reader_.joinable()) reader_.join();
        close(fd_);
    }
    bool recording() const { return fd_ >= 0; }

    // The first onset after t, waiting up to limit for it.
    std::optional<Clock::time_point> onset_after(Clock::time_point t, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            {
                std::lock_guard lock(mutex_);
                for (auto onset : onsets_)
                    if (onset > t) return onset;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

    // Every onset so far, for a report of what was heard.
    std::vector<Clock::time_point> onsets() {
        std::lock_guard lock(mutex_);
        return onsets_;
    }

    // Dropouts in a steady tone: from count_gaps(true) on, every run of at least 1 ms
    // below the gap level counts one.
    void count_gaps(bool on) { counting_ = on; }
    long gaps() const { return gaps_; }

private:
    void read() {
        int16_t block[128];
        const double frame_ms = 1000.0 / 44100.0;
        long since_loud = 0;
        long low_frames = 0;
        Clock::time_point last_stamp{};
        for (;;) {
            const ssize_t got = ::read(fd_, block, sizeof block);
            if (got <= 0) break;
            if (got % 2 != 0 && ::read(fd_, reinterpret_cast<char*>(block) + got, 1) != 1) break;
            const auto stamp = Clock::now();
            // A server whose graph slept (PipeWire suspends an idle sink) sends nothing;
            // what comes first after such a pause follows silence.
            if (stamp - last_stamp > std::chrono::milliseconds(50)) since_loud = onset_gap;
            last_stamp = stamp;
            const long frames = (got + 1) / 2;
            for (long i = 0; i < frames; ++i) {
                const int v = block[i] < 0 ? -block[i] : block[i];
                if (v >= loud && since_loud >= onset_gap) {
                    const auto back = std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double, std::milli>((frames - i) * frame_ms));
                    std::lock_guard lock(mutex_);
                    onsets_.push_back(stamp - back);
                }
                since_loud = v < loud ? since_loud + 1 : 0;
                low_frames = v < gap_level ? low_frames + 1 : 0;
                if (low_frames == 44 && counting_) ++gaps_;
            }
        }
    }

    static constexpr int loud = 3000;
    static constexpr long onset_gap = 2205;  // 50 ms
    static constexpr int gap_level = 1000;
    std::atomic<bool> counting_{false};
    std::atomic<long> gaps_{0};
    pid_t pid_ = 0;
    int fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<Clock::time_point> onsets_;
};

}  // namespace latency
