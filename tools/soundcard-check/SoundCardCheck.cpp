// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sound card, by the route MIXCORE_AUDIO names ("pulse": the sound server's own protocol;
// "alsa": ALSA through PortAudio) or else the default choice: buffers complete in order,
// exactly once each, on a thread of their own; a short loop reports its beats in order; and
// on the sound server's route, restarts and stops keep the server's stream. The output is paced only roughly by an audio server's null sink, so
// only order and counts are checked, never timing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/WaveDevice.h"
#include "playback_support.h"

using namespace playback_test;
using namespace mixcore;

namespace {

// The route asked for at the program's start (each test's set-up replaces the variable).
const std::string asked_route = [] {
    const char* route = std::getenv("MIXCORE_AUDIO");
    return std::string(route != nullptr ? route : "");
}();

class SoundCard : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        if (asked_route == "alsa" || asked_route == "pulse")
            setenv("MIXCORE_AUDIO", asked_route.c_str(), 1);
        else
            unsetenv("MIXCORE_AUDIO");
    }
};

// The server's playback streams ("sink inputs") by index, as pactl lists them.
std::vector<std::string> sink_inputs() {
    std::vector<std::string> indexes;
    FILE* list = popen("pactl list short sink-inputs", "r");
    if (list == nullptr) return indexes;
    char line[512];
    while (std::fgets(line, sizeof line, list) != nullptr) indexes.emplace_back(line, std::strcspn(line, "\t"));
    pclose(list);
    return indexes;
}

TEST_F(SoundCard, BuffersCompleteInOrderExactlyOnceEach) {
    const WaveFormat stereo{wave_format_pcm, 2, 44100, 176400, 4, 16, 0};
    Notices notices;
    WaveResult result = wave_error;
    auto device = open_wave_device(stereo, Notices::handler, &notices, result);
    ASSERT_TRUE(device) << "no sound card output (result " << result << ")";

    std::vector<std::vector<int16_t>> data(6, std::vector<int16_t>(2 * 2205, 0));
    std::vector<WaveHeader> headers(6);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        for (std::size_t v = 0; v < data[i].size(); ++v) data[i][v] = int16_t((v % 64) * 200 - 6400);
        headers[i].data = data[i].data();
        headers[i].length_bytes = uint32_t(data[i].size() * 2);
        headers[i].flags = WaveHeader::prepared | WaveHeader::queued;
        ASSERT_EQ(device->write(headers[i]), wave_ok);
    }
    {
        std::unique_lock lock(notices.mutex);
        ASSERT_TRUE(notices.arrived.wait_for(lock, generous, [&] { return notices.headers.size() >= 6; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // room for a wrong extra notice
    ASSERT_EQ(device->close(), wave_ok);

    std::vector<WaveHeader*> expected;
    for (auto& h : headers) expected.push_back(&h);
    EXPECT_EQ(notices.headers, expected);
    for (auto id : notices.threads) EXPECT_NE(id, std::this_thread::get_id());
    for (auto& h : headers) EXPECT_EQ(h.flags.load(), WaveHeader::prepared | WaveHeader::done);
}

TEST_F(SoundCard, LoopReportsItsBeatsInOrder) {
    make_loop(2, 2, 4410);
    ASSERT_EQ(play_start(2, 2), 0) << "Couldn't open wave output device.";
    ASSERT_TRUE(reports().wait_for(10));
    play_stop();
    auto seen = reports().snapshot();
    ASSERT_GE(seen.size(), 10u);
    seen.resize(10);
    EXPECT_EQ(seen, (std::vector<Report>{{999999, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 1}, {1, 2}}));
    EXPECT_TRUE(eventually([] { return prop_num_timers() == 0; }));
    EXPECT_FALSE(loop_device_open());
}

// On the sound server's route a restart reuses the playing stream, and a stop leaves it
// corked for the next start, so no start waits for the server to build a stream.
TEST_F(SoundCard, RestartsAndStopsKeepTheServersStream) {
    if (asked_route == "alsa") GTEST_SKIP() << "the ALSA route closes its stream";
    make_loop(2, 2, 4410);
    ASSERT_EQ(play_start(2, 2), 0) << "Couldn't open wave output device.";
    ASSERT_TRUE(reports().wait_for(3));
    const std::vector<std::string> playing = sink_inputs();
    ASSERT_EQ(playing.size(), 1u) << "the loop does not play through the sound server";

    play_stop_for_restart();
    std::size_t before = reports().snapshot().size();
    ASSERT_EQ(play_start(2, 2), 0);
    ASSERT_TRUE(reports().wait_for(before + 3));
    EXPECT_EQ(sink_inputs(), playing) << "a restart built a new stream";

    play_stop();
    EXPECT_FALSE(loop_device_open());
    EXPECT_EQ(sink_inputs(), playing) << "a stop let the stream go";
    before = reports().snapshot().size();
    ASSERT_EQ(play_start(2, 2), 0);
    ASSERT_TRUE(reports().wait_for(before + 3)) << "the kept stream never played again";
    EXPECT_EQ(sink_inputs(), playing) << "a start built a new stream beside the kept one";
    play_stop();
}

// The sound server dies while the loop plays and is started again: once the loop has been
// stopped, the next start opens the device afresh and plays. The shell commands that kill and
// start the server come from TABULON_KILL_SOUND_SERVER and TABULON_START_SOUND_SERVER.
TEST_F(SoundCard, LoopPlaysAgainAfterTheServerRestarts) {
    const char* kill = std::getenv("TABULON_KILL_SOUND_SERVER");
    const char* start = std::getenv("TABULON_START_SOUND_SERVER");
    if (kill == nullptr || start == nullptr) GTEST_SKIP() << "no sound server to restart";
    make_loop(2, 2, 4410);
    ASSERT_EQ(play_start(2, 2), 0) << "Couldn't open wave output device.";
    ASSERT_TRUE(reports().wait_for(4));
    ASSERT_EQ(std::system(kill), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    play_stop();
    ASSERT_EQ(std::system(start), 0);

    const std::size_t before = reports().snapshot().size();
    ASSERT_EQ(play_start(2, 2), 0) << "Couldn't open wave output device.";
    ASSERT_TRUE(reports().wait_for(before + 6)) << "the new stream never played";
    play_stop();
    EXPECT_FALSE(loop_device_open());
}

}  // namespace
