// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Allocation and release of the loop's buffers and the fade ramp.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineState.h"
#include "mixcore.h"

namespace {

// The ramp is dumped as int32_t entries that hold the bits of floats. Copying the bytes reads them
// back as they are, where a cast would convert the integer's value.
float as_float(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(AllocBuffers, GivesSilentLoopOfTwoEntriesPerFrame) {
    free_buffers();
    ASSERT_EQ(alloc_buffers(16538, 16538), 0);
    const auto& e = mixcore::engine();
    EXPECT_EQ(e.loop_length, 2 * 16538);
    EXPECT_EQ(e.chunk_length, 2 * 16538);
    EXPECT_TRUE(e.peak_stale);
    // Filled with -1 so that an entry the copy skips cannot pass for silence.
    std::vector<int32_t> loop(size_t(e.loop_length), -1);
    EXPECT_EQ(copy_master_buffer(loop.data(), int32_t(loop.size())), 2 * 16538);
    EXPECT_EQ(loop, std::vector<int32_t>(loop.size(), 0));
    std::fill(loop.begin(), loop.end(), -1);
    EXPECT_EQ(copy_reverb_buffer(loop.data(), int32_t(loop.size())), 2 * 16538);
    EXPECT_EQ(loop, std::vector<int32_t>(loop.size(), 0));
    for (const auto& chunk : e.chunk_buffers)
        for (int32_t i = 0; i < e.chunk_length; ++i) ASSERT_EQ(chunk[i], 0);
    free_buffers();
}

TEST(AllocBuffers, FadeRampFallsInFramePairsFromJustBelowOneToZero) {
    EXPECT_EQ(overflow_size(), 0);
    ASSERT_EQ(alloc_buffers(1000, 250), 0);
    // 882 entries are 441 frames of two equal values, whatever the loop's length.
    ASSERT_EQ(overflow_size(), 882);
    std::vector<int32_t> bits(882);
    overflow_dump(bits.data());
    EXPECT_EQ(as_float(bits[0]), 0.99999994f);
    EXPECT_EQ(as_float(bits[440]), 0.49999997f);  // halfway: 220 x (1/440 as a float)
    // Entry 878 belongs to frame 439, one step from the end: 1/440 is about 0.0022727. Frame 440,
    // entries 880 and 881, is exactly zero.
    EXPECT_EQ(as_float(bits[878]), 0.0022727272f);
    EXPECT_EQ(bits[880], 0);
    EXPECT_EQ(bits[881], 0);
    for (int i = 0; i < 882; i += 2) {
        ASSERT_EQ(bits[i], bits[i + 1]) << i;
        if (i > 0) {
            ASSERT_LT(as_float(bits[i]), as_float(bits[i - 2])) << i;
        }
    }
    free_buffers();
}

TEST(AllocBuffers, RefusesLoopsItCannotHoldAndLeavesNoBuffers) {
    // INT32_MAX / 2 + 1 is 1073741824 frames; at two entries per frame that is 2147483648, one
    // more than int32_t holds. The beat length INT32_MAX / 4 + 1 still fits when doubled but must
    // be refused too.
    const struct {
        int32_t frames, beat_frames;
    } cases[] = {{0, 100}, {-44100, 100}, {100, 0}, {100, -1}, {INT32_MAX / 2 + 1, 100},
                 {100, INT32_MAX / 4 + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        // A working loop with a known peak comes first, so the refusal must also drop the old
        // buffers: set_scale() gives 1234 now and 0 afterwards.
        ASSERT_EQ(alloc_buffers(1000, 250), 0);
        mixcore::engine().master_buffer[0] = 1234;
        ASSERT_EQ(set_scale(), 1234);
        EXPECT_EQ(alloc_buffers(c.frames, c.beat_frames), 1);
        const auto& e = mixcore::engine();
        EXPECT_EQ(e.loop_length, 0);
        EXPECT_EQ(e.chunk_length, 0);
        EXPECT_EQ(overflow_size(), 0);
        EXPECT_FALSE(e.master_buffer || e.reverb_buffer || e.fade_ramp || e.chunk_buffers[0] ||
                     e.chunk_buffers[1]);

        // Everything that uses the buffers stays harmless.
        const int16_t note[2] = {1000, 1000};
        EXPECT_EQ(paste_buffer(note, 2, 0, 2, 100, 0, 1.0f), 0);
        EXPECT_EQ(set_scale(), 0);
        // Without a loop the file is its 44-byte header alone, and byte 40, where the header's
        // data size begins, is 0.
        EXPECT_EQ(wavefile_output_size(2, 44100, 2), 44);
        std::vector<uint8_t> image(44);
        master_to_wavefile(image.data(), 2, 44100, 2);
        EXPECT_EQ(image[40], 0);
        int32_t spare = 5;
        overflow_dump(&spare);
        EXPECT_EQ(spare, 5);
        EXPECT_EQ(copy_master_buffer(&spare, 1), 0);
    }
}

TEST(FreeBuffers, TwiceOrBeforeAnyAllocationReleasesNothing) {
    // With nothing allocated, the call still returns 0, so callers may free without first
    // checking.
    EXPECT_EQ(free_buffers(), 0);
    ASSERT_EQ(alloc_buffers(500, 100), 0);
    EXPECT_EQ(free_buffers(), 0);
    EXPECT_EQ(free_buffers(), 0);
    EXPECT_EQ(overflow_size(), 0);
    EXPECT_EQ(copy_master_buffer(nullptr, 0), 0);
}

TEST(AllocBuffers, ReallocationStartsFromSilenceWithoutLeakingTheOldLoop) {
    ASSERT_EQ(alloc_buffers(500, 100), 0);
    const int16_t note[2] = {1000, 1000};
    paste_buffer(note, 2, 0, 2, 100, 0, 1.0f);
    // The new loop is 300 frames, 600 entries, and none of the note pasted into the old one may
    // show in it.
    ASSERT_EQ(alloc_buffers(300, 100), 0);  // no free_buffers first
    std::vector<int32_t> loop(600, -1);
    EXPECT_EQ(copy_master_buffer(loop.data(), 600), 600);
    EXPECT_EQ(loop, std::vector<int32_t>(600, 0));
    free_buffers();
}

TEST(CopyMasterBuffer, CopiesAtMostTheCapacityAndTellsTheLength) {
    ASSERT_EQ(alloc_buffers(4, 2), 0);
    mixcore::engine().master_buffer[0] = 11;
    mixcore::engine().master_buffer[7] = 77;
    std::vector<int32_t> small(3, -1);
    // The result is the full length, 4 frames x 2 = 8 entries, even if only two fit. The third
    // entry keeps its -1, which shows that the copy stopped at the capacity.
    EXPECT_EQ(copy_master_buffer(small.data(), 2), 8);
    EXPECT_EQ(small, (std::vector<int32_t>{11, 0, -1}));
    std::vector<int32_t> large(10, -1);
    EXPECT_EQ(copy_master_buffer(large.data(), 10), 8);
    EXPECT_EQ(large, (std::vector<int32_t>{11, 0, 0, 0, 0, 0, 0, 77, -1, -1}));
    // A negative capacity still returns the length.
    EXPECT_EQ(copy_master_buffer(large.data(), -3), 8);
    free_buffers();
}

}  // namespace
