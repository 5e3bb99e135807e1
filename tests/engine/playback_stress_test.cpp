// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hundreds of random starts, stops, previews, partial stops, reallocations and sign-offs in a
// row, with random pauses between them: nothing may crash, deadlock or leave a timer counted,
// every report must be a real position, and the loop must still start afterwards.
#include "playback_support.h"

using namespace playback_test;

namespace {

class PlaybackStress : public PlaybackTest {};

TEST_F(PlaybackStress, RandomStartsStopsAndPreviewsLeaveAWorkingEngine) {
    constexpr int32_t bars = 2, beats = 3;
    make_loop(bars, beats, 1323);  // 30 ms beats: the refills often lag, notices overlap stops
    std::vector<int16_t> short_sample(300, 900), long_sample(20000, -900);
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> action(0, 11), pause_ms(0, 25);

    // Stops from the completion thread as well, now and then.
    std::atomic<int> stop_in_callback{0};
    reports().set_hook([&](Report r) {
        if (r != Report{999999, 1} && stop_in_callback.exchange(0) == 1) play_stop();
    });

    for (int step = 0; step < 400; ++step) {
        switch (action(random)) {
            case 0: case 1: case 2: EXPECT_EQ(play_start(bars, beats), 0); break;
            case 3: case 4: play_stop(); break;
            case 5: EXPECT_EQ(play_buffer(short_sample.data(), int32_t(short_sample.size()), 1), 0); break;
            case 6: EXPECT_EQ(play_buffer(long_sample.data(), int32_t(long_sample.size()), 2), 0); break;
            case 7: dll_signoff(); break;
            case 8: stop_in_callback = 1; break;
            case 9: test_master_reset(); test_master_close(); break;
            case 10: buffer_stop(); master_stop(); break;
            case 11: make_loop(bars, beats, 1323); break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    }
    reports().set_hook(nullptr);
    play_stop();
    EXPECT_TRUE(eventually([] { return prop_num_timers() == 0; })) << prop_num_timers();
    EXPECT_FALSE(loop_device_open());
    EXPECT_FALSE(preview_device_open());

    for (const Report& r : reports().snapshot()) {
        const bool start = r == Report{999999, 1};
        EXPECT_TRUE(start || (r.first >= 1 && r.first <= bars && r.second >= 1 && r.second <= beats))
            << r.first << ", " << r.second;
    }

    reports().clear();
    make_loop(bars, beats, 1323);
    ASSERT_EQ(play_start(bars, beats), 0);
    ASSERT_TRUE(reports().wait_for(8));
    auto seen = reports().snapshot();
    seen.resize(8);
    EXPECT_EQ(seen, (std::vector<Report>{{999999, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {1, 1}, {1, 2}}));
}

}  // namespace
