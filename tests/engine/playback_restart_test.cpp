// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A stop for restart keeps the loop's device open for the start that follows: the restarted
// loop sounds and counts its beats exactly as a start from stopped does, notices of the
// stopped run never count for the new one, and every other stop closes the kept device.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "playback_support.h"

using namespace playback_test;

namespace {

std::string capture_path() { return testing::TempDir() + "restart_capture_" + std::to_string(::getpid()); }

std::size_t captured_values(const std::string& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    return error ? 0 : std::size_t(bytes / 2);
}

// One pass of the loop as played from its start: the chunks of a fresh start, taken from
// the capture of a start from stopped.
std::vector<int16_t> fresh_start_values(const std::string& capture, std::size_t values) {
    std::remove(capture.c_str());
    EXPECT_EQ(play_start(1, 4), 0);
    EXPECT_TRUE(eventually([&] { return captured_values(capture) >= values; }));
    play_stop();
    std::vector<int16_t> played = read_capture(capture);
    played.resize(values);
    std::remove(capture.c_str());
    return played;
}

class LoopRestart : public PlaybackTest {};

TEST_F(LoopRestart, RestartedLoopSoundsAndCountsAsAFreshStartWhileTheOldRunsNoticesWait) {
    const std::string capture = capture_path();
    setenv("MIXCORE_AUDIO_CAPTURE", capture.c_str(), 1);
    make_loop(1, 4, 4410, true);
    const std::size_t chunk = std::size_t(mixcore::engine().chunk_length);
    const std::vector<int16_t> fresh = fresh_start_values(capture, 5 * chunk);

    reports().clear();
    ASSERT_EQ(play_start(1, 4), 0);
    // The completion thread is held up in the notice of the second beat while the loop is
    // stopped for a restart and started again: the chunks the stop hands back have not been
    // reported yet when the new start begins, and must not count as its beats.
    reports().set_hook([](Report r) {
        if (r == Report{1, 2}) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    ASSERT_TRUE(reports().wait_for(2));
    EXPECT_EQ(play_stop_for_restart(), 0);
    EXPECT_EQ(play_state(), -1);
    EXPECT_TRUE(loop_device_open());
    for (const auto& header : mixcore::playback().loop_headers)
        EXPECT_EQ(header.flags.load() & mixcore::WaveHeader::queued, 0u);

    const std::size_t before = captured_values(capture);
    std::mutex mutex;
    std::vector<std::size_t> captured_at_beat;  // values played when each beat was reported
    reports().clear();
    reports().set_hook([&](Report) {
        std::lock_guard lock(mutex);
        captured_at_beat.push_back(captured_values(capture));
    });
    ASSERT_EQ(play_start(1, 4), 0);
    ASSERT_TRUE(reports().wait_for(6));
    play_stop();
    reports().set_hook(nullptr);
    EXPECT_FALSE(loop_device_open());

    auto seen = reports().snapshot();
    seen.resize(6);
    EXPECT_EQ(seen, (std::vector<Report>{{999999, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 1}, {1, 2}}));
    {
        std::lock_guard lock(mutex);
        ASSERT_GE(captured_at_beat.size(), 6u);
        // A beat is reported once the chunk before it has played, never earlier.
        for (std::size_t k = 1; k < 6; ++k)
            EXPECT_GE(captured_at_beat[k], before + k * chunk) << "beat report " << k;
    }
    const std::vector<int16_t> played = read_capture(capture);
    ASSERT_GE(played.size(), before + fresh.size());
    EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), played.begin() + std::ptrdiff_t(before)))
        << "the restarted loop differs from a start from stopped";
    std::remove(capture.c_str());
}

TEST_F(LoopRestart, EveryOtherStopClosesTheKeptDevice) {
    std::vector<int16_t> sample(4410, 7);
    struct Case {
        const char* name;
        void (*stop)(const std::vector<int16_t>& sample);
    };
    const Case cases[] = {
        {"play_stop", [](const std::vector<int16_t>&) { play_stop(); }},
        {"play_buffer", [](const std::vector<int16_t>& s) { EXPECT_EQ(play_buffer(s.data(), int32_t(s.size()), 1), 0); }},
        {"free_buffers", [](const std::vector<int16_t>&) { free_buffers(); }},
        {"dll_signoff", [](const std::vector<int16_t>&) { dll_signoff(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_loop(1, 2, 4410);
        ASSERT_EQ(play_start(1, 2), 0);
        EXPECT_EQ(play_stop_for_restart(), 0);
        EXPECT_TRUE(loop_device_open());
        c.stop(sample);
        EXPECT_FALSE(loop_device_open());
        play_stop();
    }
    // Nothing played: no device is opened for a restart.
    make_loop(1, 2, 4410);
    EXPECT_EQ(play_stop_for_restart(), 0);
    EXPECT_FALSE(loop_device_open());
}

TEST_F(LoopRestart, RestartsInQuickSuccessionEachStartTheLoopOnce) {
    make_loop(1, 3, 2205);
    for (int i = 0; i < 20; ++i) {
        reports().clear();
        ASSERT_EQ(play_stop_for_restart(), 0);
        ASSERT_EQ(play_start(1, 3), 0);
        EXPECT_EQ(reports().snapshot().front(), (Report{999999, 1}));
    }
    ASSERT_TRUE(reports().wait_for(5));
    auto seen = reports().snapshot();
    seen.resize(5);
    EXPECT_EQ(seen, (std::vector<Report>{{999999, 1}, {1, 2}, {1, 3}, {1, 1}, {1, 2}}));
    play_stop();
    EXPECT_TRUE(eventually([] { return prop_num_timers() == 0; }));
}

}  // namespace
