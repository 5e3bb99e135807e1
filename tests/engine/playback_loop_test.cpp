// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Loop playback on the virtual device: the position reports, what is played (captured and
// compared value for value with the chunk filling computed here independently), stopping
// with a refill pending, and the exports that stop playback in part or in whole.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/WaveOut.h"
#include "playback_support.h"

using namespace playback_test;

namespace {

std::vector<Report> expected_reports(int32_t bars, int32_t beats, std::size_t count) {
    std::vector<Report> out{{999999, 1}};
    int32_t bar = 1, beat = 1;
    while (out.size() < count) {
        if (++beat > beats) {
            beat = 1;
            if (++bar > bars) bar = 1;
        }
        out.emplace_back(bar, beat);
    }
    return out;
}

// One pass of the loop as it should sound: the mix scaled in extended precision, truncated,
// kept to 16 bits, and faded over the last 441 frames with gains i x (1/440 as a float).
std::vector<int16_t> expected_pass() {
    const auto& e = mixcore::engine();
    const int32_t length = e.loop_length;
    std::vector<int32_t> master(length), reverb(length);
    copy_master_buffer(master.data(), length);
    copy_reverb_buffer(reverb.data(), length);
    const float g = e.volume_squared * e.output_scale;
    std::vector<int16_t> out(length);
    for (int32_t j = 0; j < length; ++j) {
        const long double mixed = ((long double)master[j] + (long double)reverb[j] * (long double)e.reverb_amp) * g;
        auto value = int16_t(uint16_t(int64_t(mixed) & 0xFFFF));
        const int32_t offset = j - (length - 882);
        if (offset >= 0) {
            const float gain = float(double((881 - offset) / 2) * double(0.0022727272f));
            value = int16_t(std::trunc(double(value) * double(gain)));
        }
        out[j] = value;
    }
    return out;
}

std::string capture_path() { return testing::TempDir() + "loop_capture_" + std::to_string(::getpid()); }

class LoopPlayback : public PlaybackTest {};

TEST_F(LoopPlayback, ReportsEveryBeatInOrderAndWrapsAtTheLoopEnd) {
    struct Case {
        int32_t bars, beats, beat_frames;
        std::size_t reports;
    };
    const Case cases[] = {
        {1, 1, 4410, 5},    // one beat: always (1, 1)
        {2, 3, 4410, 15},   // two passes and more
        {4, 5, 441, 45},    // shortest beat: the refills lag behind, nothing is lost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bars << " x " << c.beats << " of " << c.beat_frames);
        make_loop(c.bars, c.beats, c.beat_frames);
        reports().clear();
        ASSERT_EQ(play_start(c.bars, c.beats), 0);
        const auto at_return = reports().snapshot();  // reported from inside play_start
        ASSERT_FALSE(at_return.empty());
        EXPECT_EQ(at_return[0], (Report{999999, 1}));
        ASSERT_TRUE(reports().wait_for(c.reports));
        play_stop();
        auto seen = reports().snapshot();
        seen.resize(c.reports);
        EXPECT_EQ(seen, expected_reports(c.bars, c.beats, c.reports));
        EXPECT_TRUE(eventually([] { return prop_num_timers() == 0; }));
    }
}

TEST_F(LoopPlayback, PlaysTheLoopChunkAfterChunkWithTheFadeAtEveryLoopEnd) {
    const std::string capture = capture_path();
    for (bool reverb : {false, true}) {
        SCOPED_TRACE(reverb ? "with reverb" : "dry");
        std::remove(capture.c_str());
        setenv("MIXCORE_AUDIO_CAPTURE", capture.c_str(), 1);
        make_loop(2, 2, 2205, reverb);
        set_volume(reverb ? 0.8f : 1.0f);
        reports().clear();
        ASSERT_EQ(play_start(2, 2), 0);
        ASSERT_TRUE(reports().wait_for(1 + 3 * 4 + 1));  // over three passes
        play_stop();

        const std::vector<int16_t> pass = expected_pass();
        const std::vector<int16_t> played = read_capture(capture);
        const std::size_t chunk = std::size_t(mixcore::engine().chunk_length);
        ASSERT_GE(played.size(), 3 * pass.size());
        EXPECT_EQ(played.size() % chunk, 0u);
        std::size_t mismatches = 0, first = played.size();
        for (std::size_t i = 0; i < played.size(); ++i)
            if (played[i] != pass[i % pass.size()] && mismatches++ == 0) first = i;
        EXPECT_EQ(mismatches, 0u) << "first difference at value " << first;
        // The fade ends each pass in silence, and the loop is not silent elsewhere.
        EXPECT_EQ(pass[pass.size() - 1], 0);
        EXPECT_NE(pass[pass.size() - 883], 0);
    }
    std::remove(capture.c_str());
}

TEST_F(LoopPlayback, StopRightAfterANoticeLetsThePendingRefillPassWithoutQueuing) {
    const std::string capture = capture_path();
    for (bool from_callback : {true, false}) {
        SCOPED_TRACE(from_callback ? "stopped on the completion thread" : "stopped by the caller");
        std::remove(capture.c_str());
        setenv("MIXCORE_AUDIO_CAPTURE", capture.c_str(), 1);
        make_loop(1, 4, 4410);
        reports().clear();
        if (from_callback)
            reports().set_hook([](Report r) {
                if (r == Report{1, 2}) play_stop();
            });
        ASSERT_EQ(play_start(1, 4), 0);
        ASSERT_TRUE(reports().wait_for(2));
        if (!from_callback) play_stop();
        // The refill set by the notice (1, 2) finds a stale generation and only counts off.
        // The stop on the completion thread is waited for too: a device closed by the next
        // start while that thread still waits to stop would never finish closing.
        EXPECT_TRUE(eventually([] { return prop_num_timers() == 0 && play_state() == -1; }));
        EXPECT_EQ(play_state(), -1);
        EXPECT_FALSE(loop_device_open());
        for (const auto& header : mixcore::playback().loop_headers)
            EXPECT_EQ(header.flags.load() & mixcore::WaveHeader::queued, 0u);
        if (from_callback) {
            // Beat 1 was played and beat 2 perhaps (had the stop come late); beat 3, which
            // only the refill could have queued, never.
            const std::size_t played = read_capture(capture).size();
            const std::size_t chunk = std::size_t(mixcore::engine().chunk_length);
            EXPECT_TRUE(played == chunk || played == 2 * chunk) << played / double(chunk) << " chunks";
            EXPECT_EQ(reports().snapshot().size(), 2u);
        }
        reports().set_hook(nullptr);
    }
    std::remove(capture.c_str());
}

TEST_F(LoopPlayback, PreviewAndLoopStopEachOther) {
    make_loop(1, 3, 4410);
    std::vector<int16_t> long_sample(44100, 1000), short_sample(882, -500);

    // A preview stops the loop.
    ASSERT_EQ(play_start(1, 3), 0);
    ASSERT_TRUE(reports().wait_for(2));
    ASSERT_EQ(play_buffer(long_sample.data(), int32_t(long_sample.size()), 1), 0);
    EXPECT_EQ(play_state(), 10);
    EXPECT_FALSE(loop_device_open());
    EXPECT_TRUE(preview_device_open());

    // A loop start stops the preview.
    reports().clear();
    ASSERT_EQ(play_start(1, 3), 0);
    EXPECT_FALSE(preview_device_open());
    EXPECT_TRUE(loop_device_open());
    ASSERT_TRUE(reports().wait_for(3));
    EXPECT_EQ(reports().snapshot()[0], (Report{999999, 1}));

    // A preview that ends by itself leaves everything stopped and closed.
    ASSERT_EQ(play_buffer(short_sample.data(), int32_t(short_sample.size()), 2), 0);
    ASSERT_TRUE(eventually([] { return play_state() == -1; }));
    EXPECT_FALSE(preview_device_open());
    EXPECT_FALSE(loop_device_open());
    EXPECT_TRUE(eventually([] { return prop_num_timers() == 0; }));
}

TEST_F(LoopPlayback, StartsThatCannotPlayFailCleanly) {
    std::vector<int16_t> sample(100, 1);
    struct Case {
        const char* name;
        std::function<int32_t()> start;
    };
    const Case cases[] = {
        {"preview of 0 channels", [&] { return play_buffer(sample.data(), 100, 0); }},
        {"preview of 3 channels", [&] { return play_buffer(sample.data(), 100, 3); }},
        {"preview of a negative count", [&] { return play_buffer(sample.data(), -2, 1); }},
        {"preview without data", [&] { return play_buffer(nullptr, 100, 1); }},
        {"unknown device", [] {
             setenv("MIXCORE_AUDIO", "speakers", 1);
             return play_start(1, 3);
         }},
        {"loop without buffers", [] {
             free_buffers();
             return play_start(1, 3);
         }},
        {"loop stopped by its own start report", [this] {
             reports().set_hook([](Report r) {
                 if (r == Report{999999, 1}) play_stop();
             });
             const int32_t result = play_start(1, 3);
             reports().set_hook(nullptr);
             return result;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_loop(1, 3, 4410);
        ASSERT_EQ(play_start(1, 3), 0);
        EXPECT_EQ(c.start(), 1);
        setenv("MIXCORE_AUDIO", "virtual", 1);
        EXPECT_EQ(play_state(), -1);
        EXPECT_FALSE(loop_device_open());
        EXPECT_FALSE(preview_device_open());
    }
    // And the next start works.
    make_loop(1, 3, 4410);
    reports().clear();
    EXPECT_EQ(play_start(1, 3), 0);
    EXPECT_TRUE(reports().wait_for(2));
}

TEST_F(LoopPlayback, GenerationRunsFromTenToAThousand) {
    auto& e = mixcore::engine();
    struct Case {
        int32_t before;
        int32_t (*stop)();
        int32_t after;
    };
    const Case cases[] = {
        {10, play_stop, 11},         {999, play_stop, 1000},        {1000, play_stop, 10},
        {1000, test_master_reset, 10}, {500, master_stop, 500},     {1001, master_stop, 10},
    };
    for (const Case& c : cases) {
        e.generation = c.before;
        c.stop();
        EXPECT_EQ(e.generation, c.after) << c.before;
        EXPECT_EQ(play_state(), -1);
    }
}

TEST_F(LoopPlayback, PartialStopsActOnTheirOwnDevice) {
    make_loop(1, 3, 4410);
    std::vector<int16_t> sample(44100, 7);

    // Reset without close: the loop is stopped, its device stays open until closed.
    ASSERT_EQ(play_start(1, 3), 0);
    EXPECT_EQ(test_master_reset(), 0);
    EXPECT_EQ(play_state(), -1);
    EXPECT_TRUE(loop_device_open());
    EXPECT_EQ(test_master_close(), 0);
    EXPECT_FALSE(loop_device_open());
    EXPECT_EQ(test_master_close(), mixcore::wave_invalid_handle);
    EXPECT_EQ(test_buffer_reset(), mixcore::wave_invalid_handle);
    EXPECT_EQ(test_buffer_close(), mixcore::wave_invalid_handle);

    // Closing a device that still has chunks queued is refused.
    ASSERT_EQ(play_start(1, 3), 0);
    EXPECT_EQ(test_master_close(), mixcore::wave_still_playing);
    EXPECT_TRUE(loop_device_open());
    EXPECT_EQ(master_stop(), 0);
    EXPECT_FALSE(loop_device_open());
    EXPECT_EQ(play_state(), -1);

    // buffer_stop closes the preview but leaves play_state to the preview's own timer,
    // which the handed-back sample still sets off.
    ASSERT_EQ(play_buffer(sample.data(), int32_t(sample.size()), 1), 0);
    EXPECT_EQ(buffer_stop(), 0);
    EXPECT_FALSE(preview_device_open());
    EXPECT_TRUE(eventually([] { return play_state() == -1; }));
}

TEST_F(LoopPlayback, FreeingTheBuffersStopsTheLoopFirst) {
    make_loop(1, 2, 4410);
    ASSERT_EQ(play_start(1, 2), 0);
    ASSERT_TRUE(reports().wait_for(2));
    free_buffers();
    EXPECT_EQ(play_state(), -1);
    EXPECT_FALSE(loop_device_open());
    EXPECT_TRUE(eventually([] { return prop_num_timers() == 0; }));

    make_loop(1, 2, 4410);
    reports().clear();
    ASSERT_EQ(play_start(1, 2), 0);
    EXPECT_TRUE(reports().wait_for(3));
}

TEST_F(LoopPlayback, SignOffStopsAndReleasesEveryHeader) {
    make_loop(1, 2, 4410);
    ASSERT_EQ(play_start(1, 2), 0);
    ASSERT_TRUE(reports().wait_for(2));
    dll_signoff();
    EXPECT_EQ(play_state(), -1);
    EXPECT_FALSE(loop_device_open());
    auto& p = mixcore::playback();
    for (const auto* header : {&p.loop_headers[0], &p.loop_headers[1], &p.preview_header})
        EXPECT_EQ(header->flags.load() & (mixcore::WaveHeader::prepared | mixcore::WaveHeader::queued), 0u);
}

void ignore_timer(uint32_t) {}

TEST_F(LoopPlayback, ARefillTimerThatCannotBeSetStopsTheLoop) {
    make_loop(1, 3, 4410);
    // Fill the timer thread up with long timers, so the first notice cannot set its refill.
    int filled = 0;
    while (mixcore::timeSetEvent(1500, 25, ignore_timer, 0) != 0) ++filled;
    ASSERT_GT(filled, 0);
    ASSERT_EQ(play_start(1, 3), 0);
    // The notice that could not set its timer stops the loop from the completion thread.
    ASSERT_TRUE(eventually([] { return play_state() == -1; }));
    EXPECT_TRUE(eventually([] { return !loop_device_open(); }));
    EXPECT_EQ(prop_num_timers(), 0);
    EXPECT_EQ(reports().snapshot(), (std::vector<Report>{{999999, 1}, {1, 2}}));

    // Once the timers have run, the loop starts and goes on as usual.
    ASSERT_TRUE(eventually([] { return mixcore::timeSetEvent(0, 25, ignore_timer, 0) != 0; }));
    reports().clear();
    ASSERT_EQ(play_start(1, 3), 0);
    EXPECT_TRUE(reports().wait_for(4));
}

// A device that stops consuming (its sound server died) reports nothing more while the
// loop still counts as playing; a stop hands its chunks back and closes it, and the next
// start opens a fresh device that plays.
TEST_F(LoopPlayback, ADeviceThatStopsConsumingFallsSilentUntilStartedAfresh) {
    struct ClearStall {
        ~ClearStall() { test_device_stall(0); }
    } clear_stall;
    make_loop(1, 4, 4410);
    ASSERT_EQ(test_device_stall(3 * 4410), 0);
    ASSERT_EQ(play_start(1, 4), 0);
    ASSERT_TRUE(reports().wait_for(4));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // six beats' worth
    EXPECT_EQ(reports().snapshot(), (std::vector<Report>{{999999, 1}, {1, 2}, {1, 3}, {1, 4}}));
    EXPECT_TRUE(mixcore::loop_playing(play_state()));

    EXPECT_EQ(play_stop(), 0);
    EXPECT_FALSE(loop_device_open());
    EXPECT_TRUE(eventually([] { return prop_num_timers() == 0; }));

    test_device_stall(0);
    reports().clear();
    ASSERT_EQ(play_start(1, 4), 0);
    EXPECT_TRUE(reports().wait_for(8));
}

}  // namespace

// Starting part-way: the start notice names the bar, the beats go on from there and wrap,
// and the first chunk played is the loop from that beat's first frame.
TEST_F(LoopPlayback, StartAtAFrameBeginsAtItsBeat) {
    struct Case {
        int32_t bars, beats, beat_frames, start_frame;
        int32_t first_bar, first_beat;
    };
    const Case cases[] = {
        {2, 3, 2205, 3 * 2205, 2, 1},       // the first frame of bar 2
        {4, 2, 2205, 6 * 2205 + 17, 4, 1},  // inside the first beat of the last bar
        {2, 2, 2205, 3 * 2205, 2, 2},       // the last beat: the next notice wraps to (1, 1)
        {2, 2, 2205, 4 * 2205, 1, 1},       // past the loop: from the top
        {2, 2, 2205, -5, 1, 1},
    };
    const std::string capture = capture_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start frame " << c.start_frame);
        std::remove(capture.c_str());
        setenv("MIXCORE_AUDIO_CAPTURE", capture.c_str(), 1);
        make_loop(c.bars, c.beats, c.beat_frames);
        reports().clear();
        ASSERT_EQ(play_start_at(c.bars, c.beats, c.start_frame), 0);
        ASSERT_TRUE(reports().wait_for(4));
        play_stop();
        unsetenv("MIXCORE_AUDIO_CAPTURE");

        // Expected notices: the start on (first_bar), then each following beat.
        std::vector<Report> expected{{999999, c.first_bar}};
        int32_t bar = c.first_bar, beat = c.first_beat;
        while (expected.size() < 4) {
            if (++beat > c.beats) {
                beat = 1;
                if (++bar > c.bars) bar = 1;
            }
            expected.emplace_back(bar, beat);
        }
        auto seen = reports().snapshot();
        seen.resize(4);
        EXPECT_EQ(seen, expected);

        const std::vector<int16_t> pass = expected_pass();
        const std::vector<int16_t> played = read_capture(capture);
        const std::size_t offset = std::size_t(2 * ((c.first_bar - 1) * c.beats + c.first_beat - 1) * c.beat_frames);
        ASSERT_GE(played.size(), std::size_t(2 * c.beat_frames));
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < played.size(); ++i)
            if (played[i] != pass[(offset + i) % pass.size()]) ++mismatches;
        EXPECT_EQ(mismatches, 0u);
        EXPECT_TRUE(eventually([] { return prop_num_timers() == 0; }));
    }
    std::remove(capture.c_str());
}

TEST_F(LoopPlayback, StartAtWithoutALoopFails) {
    free_buffers();
    EXPECT_EQ(play_start_at(1, 4, 0), 1);
    EXPECT_EQ(play_start_at(0, 0, 0), 1);
}
