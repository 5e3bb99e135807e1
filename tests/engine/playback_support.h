// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shared by the playback tests: a position-callback recorder, a loop with distinct values
// in every frame, and polling with a generous bound (for hangs, never a timing check).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "EngineState.h"
#include "PlaybackState.h"
#include "platform/WaveOut.h"
#include "mixcore.h"

namespace playback_test {

using Report = std::pair<int32_t, int32_t>;
inline constexpr auto generous = std::chrono::seconds(20);

// Every position report, in order; optionally runs a hook on the reporting thread.
struct Reports {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Report> seen;
    std::function<void(Report)> hook;

    static Reports& instance() {
        static Reports reports;
        return reports;
    }
    static void callback(int32_t bar, int32_t beat) {
        auto& r = instance();
        std::function<void(Report)> hook;
        {
            std::lock_guard lock(r.mutex);
            r.seen.emplace_back(bar, beat);
            hook = r.hook;
            r.arrived.notify_all();
        }
        if (hook) hook({bar, beat});
    }
    void clear() {
        std::lock_guard lock(mutex);
        seen.clear();
        hook = nullptr;
    }
    void set_hook(std::function<void(Report)> h) {
        std::lock_guard lock(mutex);
        hook = std::move(h);
    }
    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, generous, [&] { return seen.size() >= count; });
    }
    std::vector<Report> snapshot() {
        std::lock_guard lock(mutex);
        return seen;
    }
};

// Completion notices of a wave device, with the thread each came on.
struct Notices {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<mixcore::WaveHeader*> headers;
    std::vector<std::thread::id> threads;

    static void handler(mixcore::WaveHeader* header, void* self) {
        auto& n = *static_cast<Notices*>(self);
        std::lock_guard lock(n.mutex);
        n.headers.push_back(header);
        n.threads.push_back(std::this_thread::get_id());
        n.arrived.notify_all();
    }
    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, generous, [&] { return headers.size() >= count; });
    }
};

// The raw little-endian 16-bit values the virtual device appended to a capture file.
inline std::vector<int16_t> read_capture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> values(bytes.size() / 2);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return values;
}

// Polls until done() holds; false after the generous bound.
inline bool eventually(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + generous;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A fresh loop of bars x beats beats of beat_frames frames, filled with noise notes (so that
// neighbouring frames differ) and, when reverb is set, a reverb line as well.
inline void make_loop(int32_t bars, int32_t beats, int32_t beat_frames, bool reverb = false) {
    free_buffers();
    const int32_t frames = bars * beats * beat_frames;
    ASSERT_EQ(alloc_buffers(frames, beat_frames), 0);
    set_volume_multiple(100.0f);
    std::mt19937 random(frames);
    std::uniform_int_distribution<int> sample(-20000, 20000);
    std::vector<int16_t> noise(2 * std::size_t(beat_frames));
    for (auto& v : noise) v = int16_t(sample(random));
    for (int32_t b = 0; b < bars * beats; ++b)
        paste_buffer(noise.data(), int32_t(noise.size()), b * beat_frames, 2, 40.0f + 7 * b,
                     b % 2 ? 0.5f : -0.3f, 1.0f);
    if (reverb) {
        set_reverbamp(0.7f);
        delay_line_execute(beat_frames / 3, 0.4f, 1);
    } else {
        set_reverbamp(1.0f);
        delay_buffer_clear();
    }
}

inline int32_t play_state() { return mixcore::engine().play_state; }
inline bool loop_device_open() {
    std::lock_guard lock(mixcore::playback().lock);
    return bool(mixcore::playback().loop_device);
}
inline bool preview_device_open() {
    std::lock_guard lock(mixcore::playback().lock);
    return bool(mixcore::playback().preview_device);
}

// Starts each test on the virtual device with no capture, the recorder registered and
// nothing playing; leaves nothing playing and no timer pending.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("MIXCORE_AUDIO", "virtual", 1);
        unsetenv("MIXCORE_AUDIO_CAPTURE");
        Reports::instance().clear();
        reg_callback_func(Reports::callback);
    }
    void TearDown() override {
        play_stop();
        EXPECT_TRUE(eventually([] { return prop_num_timers() == 0; })) << "timers stuck";
        Reports::instance().clear();
        set_volume(1.0f);
        unsetenv("MIXCORE_AUDIO_CAPTURE");
    }
    Reports& reports() { return Reports::instance(); }
};

}  // namespace playback_test
