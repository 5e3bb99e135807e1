// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A seamless loop plays exactly its export, pass after pass, from the first pass on: the
// tails of the last notes are heard at the start and nothing fades at the join.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "playback_support.h"

namespace {

using namespace playback_test;

std::string capture_path() { return testing::TempDir() + "seamless_capture_" + std::to_string(::getpid()); }

class SeamlessPlayback : public PlaybackTest {
protected:
    void TearDown() override {
        PlaybackTest::TearDown();
        set_seamless_loop(0);
    }
};

TEST_F(SeamlessPlayback, ThreePassesPlayedAreTheExportThreeTimesOver) {
    const std::string capture = capture_path();
    for (bool withReverb : {false, true}) {
        SCOPED_TRACE(withReverb ? "with reverb" : "dry");
        std::remove(capture.c_str());
        setenv("MIXCORE_AUDIO_CAPTURE", capture.c_str(), 1);
        set_seamless_loop(1);
        make_loop(2, 2, 2205, withReverb);  // every note lasts two beats: the last one wraps

        std::vector<uint8_t> image(size_t(wavefile_output_size(2, 44100, 2)));
        master_to_wavefile(image.data(), 2, 44100, 2);
        std::vector<int16_t> pass;
        for (size_t i = 44; i + 1 < image.size(); i += 2) pass.push_back(int16_t(image[i] | image[i + 1] << 8));

        reports().clear();
        ASSERT_EQ(play_start(2, 2), 0);
        ASSERT_TRUE(reports().wait_for(1 + 3 * 4 + 1));  // over three passes
        play_stop();

        const std::vector<int16_t> played = read_capture(capture);
        ASSERT_GE(played.size(), 3 * pass.size());
        std::size_t mismatches = 0, first = played.size();
        for (std::size_t i = 0; i < 3 * pass.size(); ++i)
            if (played[i] != pass[i % pass.size()] && mismatches++ == 0) first = i;
        EXPECT_EQ(mismatches, 0u) << "first difference at value " << first;
        // No fade silences the last frame.
        EXPECT_NE(pass[pass.size() - 1], 0);
    }
    std::remove(capture.c_str());
}

}  // namespace
