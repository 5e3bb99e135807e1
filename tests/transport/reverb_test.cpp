// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reverb lines, the three presets and the monitor that rebuilds the engine's reverb buffer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "AllocationCanFail.h"
#include "ReverbPresets.h"
#include "TestDoubles.h"
#include "clsReverbLine.h"
#include "ModelErrors.h"
#include "clsReverbMonitor.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

// Follows the reverb from a single line's delay up to the buffer the engine builds. A preset fills
// a monitor with lines and a wet volume, and the lines give their delays in frames for a given
// tick length. The monitor marks itself stale when reverb is switched, and UpdateReverb rebuilds
// the engine's buffer and clears the mark. The rebuild tests paste one impulse first, so the place
// of the first sound in that buffer shows a line's delay.
std::vector<int32_t> delaysOf(const clsReverbMonitor& monitor, int32_t unitDelay) {
    std::vector<int32_t> out;
    for (const auto& line : monitor.lines()) out.push_back(static_cast<const clsReverbLine&>(*line).DelayFrames(unitDelay));
    return out;
}

TEST(ReverbPresets, LinesAndWetVolumes) {
    struct Case {
        int16_t preset;
        int32_t unitDelay;
        std::vector<int32_t> delays;
        float wetvolume;
        const char* caption;
    };
    // The echoes come in pairs on either side of a multiple of the unit: 5567 and 5457 lie about 1
    // % above and below 5512, and 16812 and 16371 around 3 times 5512. The delay of 1 stays the
    // same for each unit.
    const Case cases[] = {
        // 120 beats per minute, 4 ticks: a tick is 5512 frames.
        {0, 5512, {5567, 5457, 1}, 0.05f, "1 Tick Delay"},
        {1, 5512, {16812, 16371, 1}, 0.055f, "3 Tick Delay"},
        // In units of 5513 frames whatever the tempo.
        {2, 5512, {5568, 5458, 11191, 10861, 16760, 16484, 8380, 8159, 1}, 0.025f, "Multiple Delay"},
        {2, 8269, {5568, 5458, 11191, 10861, 16760, 16484, 8380, 8159, 1}, 0.025f, "Multiple Delay"},
    };
    for (const Case& c : cases) {
        clsReverbMonitor monitor;
        SetReverbPreset(monitor, c.preset);
        EXPECT_EQ(delaysOf(monitor, c.unitDelay), c.delays) << "preset " << c.preset;
        EXPECT_FLOAT_EQ(monitor.wetvolume(), c.wetvolume);
        EXPECT_EQ(ReverbPresetCaption(c.preset), c.caption);
    }
}

TEST(ReverbPresets, UnknownIndexAddsNoLineAndKeepsTheVolume) {
    clsReverbMonitor monitor;
    SetReverbPreset(monitor, 1);
    SetReverbPreset(monitor, 3);
    // The lines of preset 1 are gone although index 3 sets up nothing, so the old lines are
    // dropped for an unknown index too, while the volume stays.
    EXPECT_TRUE(monitor.lines().empty());
    EXPECT_FLOAT_EQ(monitor.wetvolume(), 0.055f);
    EXPECT_EQ(ReverbPresetCaption(3), "");
}

TEST(ReverbLine, DelayRoundsHalvesToEven) {
    struct Case {
        float units;
        bool isFilter, useUnits;
        int32_t unitDelay, frames;
    };
    // A filter line takes its units as frames, a line with useUnits multiplies them by unitDelay,
    // and one with neither by 5513. Each product here ends in a half; rounding halves up would
    // give 3, 3, 8 and 2757 instead.
    const Case cases[] = {
        {2.5f, true, false, 999, 2},    // frames taken as they are
        {0.5f, false, true, 5, 2},      // 2.5 ticks' worth
        {1.5f, false, true, 5, 8},      // 7.5
        {0.5f, false, false, 0, 2756},  // 2756.5 frames
    };
    for (const Case& c : cases) {
        clsReverbLine line;
        line.Init(c.units, 0.5f, 0, 2, c.isFilter, c.useUnits);
        EXPECT_EQ(line.DelayFrames(c.unitDelay), c.frames) << c.units;
    }
}

TEST(ReverbMonitor, WetVolumeIsClamped) {
    // NaN compares false with both limits, so it has a row of its own and must read back as 0.
    const std::pair<float, float> cases[] = {
        {0.3f, 0.3f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (auto [written, read] : cases) {
        clsReverbMonitor monitor;
        monitor.setwetvolume(written);
        EXPECT_EQ(monitor.wetvolume(), read) << written;
    }
}

TEST(ReverbMonitor, OnlyAChangeOfReverbOnMarksTheReverbStale) {
    clsReverbMonitor monitor;
    // A new monitor has reverb off, so writing false changes nothing and asks for no rebuild.
    monitor.setReverbOn(false);
    EXPECT_FALSE(monitor.MasterChanged());
    monitor.setReverbOn(true);
    EXPECT_TRUE(monitor.MasterChanged());
}

// The engine's buffers are shared by the whole process, so each test allocates them afresh and
// frees them afterwards. The impulse goes in after the allocation, since it is pasted into those
// buffers.
class ReverbRebuild : public ::testing::Test {
protected:
    void SetUp() override {
        set_volume_multiple(100.0f);
        alloc_buffers(88200, 22050);
        const int16_t impulse = 10000;
        paste_buffer(&impulse, 1, 0, 1, 100.0f, 0.0f, 1.0f);
    }
    void TearDown() override { free_buffers(); }

    // The first call, with no destination, only asks for the number of values; the second fills a
    // vector of that size.
    static std::vector<int32_t> reverbBuffer() {
        std::vector<int32_t> values(size_t(copy_reverb_buffer(nullptr, 0)));
        copy_reverb_buffer(values.data(), int32_t(values.size()));
        return values;
    }
    // Samples are interleaved, channel 0 at even and channel 1 at odd indices: index 10915 is
    // channel 1 of frame 5457. A silent channel gives -1.
    static int32_t firstFrameWithSound(const std::vector<int32_t>& buffer, int channel) {
        for (size_t i = size_t(channel); i < buffer.size(); i += 2)
            if (buffer[i] != 0) return int32_t(i / 2);
        return -1;
    }

    RecordingProgress progress;
};

TEST_F(ReverbRebuild, PresetEchoesLandOnTheirChannels) {
    clsReverbMonitor monitor;
    SelectReverb(monitor, true, 0);
    monitor.UpdateReverb(progress, 5512);

    std::vector<int32_t> reverb = reverbBuffer();
    // The longer delay of the pair sounds on channel 0 and the shorter on channel 1. The one-frame
    // line gives no echo of its own, or the first sound would come at frame 1.
    EXPECT_EQ(firstFrameWithSound(reverb, 0), 5567);
    EXPECT_EQ(firstFrameWithSound(reverb, 1), 5457);
    EXPECT_FALSE(monitor.MasterChanged());
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs[0].caption, "Initializing reverb...");
    EXPECT_EQ(progress.runs[0].count, 4);
    EXPECT_EQ(progress.advances, 5);
}

TEST_F(ReverbRebuild, SwitchingOffEmptiesTheReverb) {
    clsReverbMonitor monitor;
    SelectReverb(monitor, true, 2);
    monitor.UpdateReverb(progress, 5512);
    // Without sound at this point, the silence checked after switching off would prove nothing.
    ASSERT_NE(firstFrameWithSound(reverbBuffer(), 0), -1);

    SelectReverb(monitor, false, 2);
    EXPECT_TRUE(monitor.MasterChanged());
    monitor.UpdateReverb(progress, 5512);
    EXPECT_EQ(firstFrameWithSound(reverbBuffer(), 0), -1);
    EXPECT_EQ(firstFrameWithSound(reverbBuffer(), 1), -1);
    EXPECT_EQ(progress.runs.back().caption, "Scaling output...");
    EXPECT_EQ(progress.runs.back().count, 2);
    // The same progress object also served the first build, yet the expected 2 covers the second
    // one alone.
    EXPECT_EQ(progress.advances, 2);
}

// A seamless loop's reverb runs over two turns of the loop. When the system cannot give that
// memory the build is an error, never a one-turn reverb that sounds different.
#if TABULON_ALLOCATION_CAN_FAIL
void buildASeamlessReverbWithoutRoomForItsTurns() {
    // Meant for a child process, as it ends the process on each path: 3 for the expected error, 0
    // if the build went through, 1 if the plain buffers could not be had.
    set_volume_multiple(100.0f);
    set_seamless_loop(1);
    if (alloc_buffers(4000000, 22050) != 0) std::_Exit(1);  // 32 MB a buffer; the turns need 64 MB each
    const int16_t impulse = 10000;
    paste_buffer(&impulse, 1, 0, 1, 100.0f, 0.0f, 1.0f);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit;
    // Caps the address space at its present size, the first number in statm, plus 48 MB. Two turns
    // of 4000000 stereo frames at 4 bytes a sample need 64 MB, so that request fails while small
    // ones still succeed. The cap has to follow alloc_buffers, which needs its own room.
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(48) << 20);
    ::setrlimit(RLIMIT_AS, &limit);
    clsReverbMonitor monitor;
    SelectReverb(monitor, true, 0);
    RecordingProgress progress;
    try {
        monitor.UpdateReverb(progress, 5512);
    } catch (const OutOfMemoryError& e) {
        // The death test matches its pattern against stderr, so the message has to be written
        // there before the exit.
        std::fputs(e.what(), stderr);
        std::_Exit(3);
    }
    std::_Exit(0);
}

TEST(ReverbRebuildDeathTest, ASeamlessReverbWithoutMemoryIsAnError) {
    // The statement runs in a child process, so neither the memory limit nor the seamless setting
    // reaches the other tests.
    EXPECT_EXIT(buildASeamlessReverbWithoutRoomForItsTurns(), ::testing::ExitedWithCode(3),
                "not enough memory to build the seamless reverb");
}
#endif

}  // namespace
}  // namespace tabulon::testing
