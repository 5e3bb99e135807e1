// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Pasting notes into the master loop: gain and pan law, truncation, pitch resampling,
// cutting at the loop ends, and exact removal by negated volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "EngineState.h"
#include "mixcore.h"

namespace {

std::vector<int32_t> master() {
    std::vector<int32_t> out(size_t(mixcore::engine().loop_length));
    copy_master_buffer(out.data(), int32_t(out.size()));
    return out;
}

class PasteBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        set_volume_multiple(100.0f);
        ASSERT_EQ(alloc_buffers(64, 16), 0);
    }
    void TearDown() override { free_buffers(); }
};

struct GainCase {
    const char* name;
    int16_t channels;
    float volume, pan;
    int16_t sample;
    int32_t left, right;  // what frame 0 receives
};

TEST_F(PasteBuffer, GainAndPanLawTruncateTowardZero) {
    const GainCase cases[] = {
        {"centre stereo", 2, 100, 0, 1000, 70710, 70710},
        {"centre mono gets half", 1, 100, 0, 1000, 35355, 35355},
        {"negative sample truncates up", 2, 100, 0, -1000, -70710, -70710},
        {"hard left", 2, 100, -1, 1000, 100000, 0},
        {"hard right mono", 1, 100, 1, 1000, 0, 50000},
        {"half right", 2, 100, 0.5f, 1000, 38268, 92387},
        {"half volume is exponential", 2, 50, -1, 1000, 37754, 0},
        {"below one step adds nothing", 2, 0.99f, 0, 30000, 0, 0},
        {"negative volume negates", 1, -100, 0, 1000, -35355, -35355},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        free_buffers();
        ASSERT_EQ(alloc_buffers(64, 16), 0);
        const int16_t note[2] = {c.sample, c.sample};
        EXPECT_EQ(paste_buffer(note, c.channels, 3, c.channels, c.volume, c.pan, 1.0f), 0);
        const auto m = master();
        EXPECT_EQ(m[6], c.left);
        EXPECT_EQ(m[7], c.right);
        for (size_t i = 0; i < m.size(); ++i)
            if (i != 6 && i != 7) {
                ASSERT_EQ(m[i], 0) << "entry " << i;
            }
    }
}

TEST_F(PasteBuffer, StereoNoteWithOddCountIgnoresItsLastValue) {
    const int16_t note[5] = {1000, 2000, 3000, 4000, 5000};
    paste_buffer(note, 5, 0, 2, 100, -1, 1.0f);
    const auto m = master();
    EXPECT_EQ(m[0], 100000);
    EXPECT_EQ(m[2], 300000);
    EXPECT_EQ(m[4], 0);
}

TEST_F(PasteBuffer, NoteIsCutAtTheLoopEndAndNeverWraps) {
    const std::vector<int16_t> note(40, 1000);  // 40 frames from frame 50 of 64
    paste_buffer(note.data(), int32_t(note.size()), 50, 1, 100, -1, 1.0f);
    paste_buffer(note.data(), int32_t(note.size()), 60, 1, 100, -1, 1.3f);
    paste_buffer(note.data(), int32_t(note.size()), 64, 1, 100, -1, 1.0f);  // at the end
    const auto m = master();
    for (int frame = 0; frame < 64; ++frame)
        EXPECT_EQ(m[2 * frame], frame < 50 ? 0 : frame < 60 ? 50000 : 100000) << frame;
}

TEST_F(PasteBuffer, NegativePositionDropsTheFramesBeforeTheLoopStart) {
    const int16_t note[6] = {100, 200, 300, 400, 500, 600};
    paste_buffer(note, 6, -2, 1, 100, 0, 1.0f);
    const auto dropped = master();
    free_buffers();
    ASSERT_EQ(alloc_buffers(64, 16), 0);
    paste_buffer(note + 2, 4, 0, 1, 100, 0, 1.0f);
    EXPECT_EQ(dropped, master());

    // The same with pitch change: the read position still starts at the note's start.
    free_buffers();
    ASSERT_EQ(alloc_buffers(64, 16), 0);
    paste_buffer(note, 6, -1, 1, 100, -1, 0.5f);
    const auto m = master();
    EXPECT_EQ(m[0], 7500);   // source frame 0.5: (100 + 200) / 2 at the mono gain 50
    EXPECT_EQ(m[2], 10000);  // source frame 1: 200 x 50
}

TEST_F(PasteBuffer, PitchChangeInterpolatesLinearlyAndReadsSilencePastTheEnd) {
    // Mono at half speed: 8 output frames at source positions 0, 0.5, ... 3.5.
    const int16_t mono[4] = {0, 1000, 2000, 3000};
    paste_buffer(mono, 4, 0, 1, 100, -1, 0.5f);
    const int32_t expected_mono[10] = {0, 25000, 50000, 75000, 100000, 125000, 150000, 75000, 0, 0};
    auto m = master();
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(m[2 * frame], expected_mono[frame]) << frame;
        EXPECT_EQ(m[2 * frame + 1], 0) << frame;
    }

    // Stereo at double speed: 2 output frames from source frames 0 and 2, channels apart.
    free_buffers();
    ASSERT_EQ(alloc_buffers(64, 16), 0);
    const int16_t stereo[8] = {10, -10, 20, -20, 30, -30, 40, -40};
    paste_buffer(stereo, 8, 0, 2, 100, 0, 2.0f);
    m = master();
    EXPECT_EQ((std::vector<int32_t>(m.begin(), m.begin() + 6)),
              (std::vector<int32_t>{707, -707, 2121, -2121, 0, 0}));
}

// Many notes with random samples, volumes, pans, pitches and places (some running past
// the loop end or starting before it), then each removed again in another order: the
// loop must come back bit for bit.
struct RemovalCase {
    const char* name;
    int16_t channels;
    bool pitched;
};

TEST_F(PasteBuffer, NegatedVolumeRestoresTheLoopBitForBit) {
    const RemovalCase cases[] = {
        {"mono", 1, false}, {"stereo", 2, false}, {"mono pitched", 1, true}, {"stereo pitched", 2, true}};
    std::mt19937 random(20260515);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        free_buffers();
        ASSERT_EQ(alloc_buffers(5000, 1250), 0);
        // A base that stays in the loop throughout.
        std::vector<int16_t> base(3000);
        for (auto& v : base) v = int16_t(std::uniform_int_distribution<int>(-32768, 32767)(random));
        paste_buffer(base.data(), 3000, 100, 1, 100, 0.25f, 1.0f);
        const auto before = master();

        struct Note {
            std::vector<int16_t> samples;
            int32_t position;
            float volume, pan, pitch;
        };
        std::vector<Note> notes(12);
        for (auto& n : notes) {
            n.samples.resize(std::uniform_int_distribution<size_t>(1, 4000)(random));
            for (auto& v : n.samples)
                v = int16_t(std::uniform_int_distribution<int>(-32768, 32767)(random));
            n.position = std::uniform_int_distribution<int32_t>(-500, 5200)(random);
            n.volume = std::uniform_real_distribution<float>(0, 100)(random);
            n.pan = std::uniform_real_distribution<float>(-1, 1)(random);
            n.pitch = c.pitched ? std::uniform_real_distribution<float>(0.3f, 3.0f)(random) : 1.0f;
            paste_buffer(n.samples.data(), int32_t(n.samples.size()), n.position, c.channels,
                         n.volume, n.pan, n.pitch);
        }
        EXPECT_NE(master(), before);
        std::shuffle(notes.begin(), notes.end(), random);
        for (const auto& n : notes)
            paste_buffer(n.samples.data(), int32_t(n.samples.size()), n.position, c.channels,
                         -n.volume, n.pan, n.pitch);
        EXPECT_EQ(master(), before);
    }
}

TEST_F(PasteBuffer, AbsurdGainsStayDefinedAndStillCancel) {
    // A multiple of 1 makes volume 100 an infinite gain; a huge pitch or a zero one adds
    // nothing rather than dividing by zero.
    set_volume_multiple(1.0f);
    const int16_t note[4] = {32767, -32768, 0, 5};
    paste_buffer(note, 4, 0, 2, 100, 0.3f, 1.0f);
    paste_buffer(note, 4, 0, 2, 100, 0.3f, 0.7f);
    EXPECT_NE(master()[0], 0);
    paste_buffer(note, 4, 0, 2, -100, 0.3f, 1.0f);
    paste_buffer(note, 4, 0, 2, -100, 0.3f, 0.7f);
    set_volume_multiple(100.0f);
    paste_buffer(note, 4, 0, 2, 100, 0, 0.0f);
    paste_buffer(note, 4, 0, 2, 100, 0, -1.0f);
    paste_buffer(note, 4, 0, 2, 100, 0, std::numeric_limits<float>::quiet_NaN());
    paste_buffer(note, 4, 0, 2, 100, 0, 1e-30f);  // stretched to the whole loop: zeros past the end
    paste_buffer(note, 4, 0, 2, -100, 0, 1e-30f);
    EXPECT_EQ(master(), std::vector<int32_t>(128, 0));
}

TEST(PasteBufferWithoutBuffers, DoesNothing) {
    free_buffers();
    const int16_t note[2] = {1000, 1000};
    EXPECT_EQ(paste_buffer(note, 2, 0, 2, 100, 0, 1.0f), 0);
    EXPECT_EQ(paste_buffer(note, 2, 0, 2, 100, 0, 0.5f), 0);
    EXPECT_EQ(copy_master_buffer(nullptr, 0), 0);
}

}  // namespace
