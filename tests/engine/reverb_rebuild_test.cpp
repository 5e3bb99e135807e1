// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A reverb rebuilt after edits (pastes, removals, a new reverb weight) recomputes only what
// the edits changed, yet equals a whole build from scratch bit for bit: the reverb, a seamless
// loop's two turns, the lines' states kept for the next rebuild and the output's peak.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "EngineState.h"
#include "mixcore.h"
#include "preset_lines.h"

using mixcore::engine;

namespace {

// Lines of every kind between: feeding themselves, one frame on loop and reverb, a gain with
// no exact integer form, a delay longer than two checkpoints apart, a one-channel last line.
const Lines kMixedKinds = {
    {0, 0.5f, 0, 2},      {3000, 0.6f, 2, 2},    {1, 0.3f, 0, 0},   {140000, 0.25f, 1, 1},
    {700, 1e-12f, 0, 2},  {2205, 0.45f, 0, 1},   {1, 0.9f, 2, 0},
};

constexpr int32_t kFrames = 300000;  // several checkpoints, long enough for the lanes

std::vector<int16_t> make_hit(int frames, double pitch, double amplitude = 20000) {
    std::vector<int16_t> hit(2 * size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        const double v = amplitude * std::exp(-t * 30) * std::sin(2 * std::numbers::pi * pitch * t);
        hit[2 * size_t(i)] = int16_t(v);
        hit[2 * size_t(i) + 1] = int16_t(-0.7 * v);
    }
    return hit;
}

struct Build {
    std::vector<int32_t> reverb;
    std::vector<int32_t> turns;
    int32_t peak;
    float scale;
};

bool operator==(const Build& a, const Build& b) {
    return a.reverb == b.reverb && a.turns == b.turns && a.peak == b.peak &&
           std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0;
}

class ReverbRebuild : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        set_seamless_loop(GetParam() ? 1 : 0);
        ASSERT_EQ(alloc_buffers(kFrames, 1000), 0);
        set_volume_multiple(100.0f);
    }
    void TearDown() override {
        free_buffers();
        set_seamless_loop(0);
    }

    Build read() {
        Build b;
        b.peak = set_scale();
        b.scale = engine().output_scale;
        b.reverb.resize(size_t(engine().loop_length));
        copy_reverb_buffer(b.reverb.data(), int32_t(b.reverb.size()));
        if (engine().turns_reverb)
            b.turns.assign(engine().turns_reverb.get(), engine().turns_reverb.get() + 2 * size_t(engine().loop_length));
        return b;
    }

    // Rebuilds after the edits, then checks the result against a whole build from scratch,
    // and leaves the engine as the rebuild left it for the next one.
    void expect_rebuild_equals_whole_build(const Lines& lines) {
        delay_lines_build(lines.data(), int32_t(lines.size()));
        const Build rebuilt = read();
        const mixcore::ReverbBuildCache kept = engine().reverb_cache;
        ASSERT_TRUE(kept.valid);

        delay_buffer_clear();  // the next build starts from nothing
        delay_lines_build(lines.data(), int32_t(lines.size()));
        const Build whole = read();
        ASSERT_TRUE(rebuilt == whole);
        EXPECT_EQ(kept.states, engine().reverb_cache.states);
        EXPECT_EQ(kept.block_largest, engine().reverb_cache.block_largest);
        engine().peak_stale = true;  // the peak scanned from nothing agrees too
        EXPECT_EQ(set_scale(), whole.peak);
        engine().reverb_cache = kept;
    }
};

TEST_P(ReverbRebuild, RandomEditsRebuildAsAWholeBuildWould) {
    std::mt19937 random(GetParam() ? 11 : 7);
    const std::vector<int16_t> loud = make_hit(11025, 180);
    const std::vector<int16_t> quiet = make_hit(300, 900);
    struct Note {
        const std::vector<int16_t>* sample;
        int32_t position;
        float volume;
        float pan;
    };
    std::vector<Note> notes;
    auto paste = [&](const Note& n, float sign) {
        paste_buffer(n.sample->data(), int32_t(n.sample->size()), n.position, 2, sign * n.volume, n.pan, 1.0f);
    };
    auto add_note = [&](int32_t position, bool soft) {
        const float volume = soft ? 1.0f : float(20 + random() % 80);
        notes.push_back({soft ? &quiet : &loud, position, volume, float(int(random() % 5) - 2) / 2});
        paste(notes.back(), 1.0f);
    };
    std::uniform_int_distribution<int32_t> anywhere(-20000, kFrames + 5000);
    for (int i = 0; i < 30; ++i) add_note(anywhere(random), false);
    set_reverbamp(0.4f);
    delay_lines_build(kMultipleDelay.data(), int32_t(kMultipleDelay.size()));

    for (int round = 0; round < 14; ++round) {
        const Lines& lines = round >= 10 ? kMixedKinds : kMultipleDelay;
        SCOPED_TRACE(round);
        switch (round % 7) {
            case 0: add_note(anywhere(random), false); break;
            case 1: {  // a note taken out again
                const size_t k = random() % notes.size();
                paste(notes[k], -1.0f);
                notes.erase(notes.begin() + std::ptrdiff_t(k));
                break;
            }
            case 2: {  // a note's volume changed
                Note& n = notes[random() % notes.size()];
                paste(n, -1.0f);
                n.volume = float(10 + random() % 90);
                paste(n, 1.0f);
                break;
            }
            case 3:  // a faint short note near the start, and another near the end
                add_note(2000 + int32_t(random() % 5000), true);
                add_note(kFrames - 40000 + int32_t(random() % 5000), true);
                break;
            case 4: set_reverbamp(float(random() % 100) / 100.0f); break;
            case 5: break;  // nothing changed
            case 6:  // across the loop's end: cut off, or wrapped round to its start
                add_note(kFrames - 3000, false);
                break;
        }
        expect_rebuild_equals_whole_build(lines);
    }
}

// The rebuild keeps what lies before the earliest change, and past the point where every line
// has settled back to its former state; only the stretch between is computed again.
TEST_P(ReverbRebuild, RecomputesOnlyAroundTheChange) {
    const std::vector<int16_t> loud = make_hit(11025, 180);
    const std::vector<int16_t> faint = make_hit(200, 900, 100);
    for (int32_t at = 0; at < kFrames; at += 9000)
        paste_buffer(loud.data(), int32_t(loud.size()), at, 2, 60.0f, 0.0f, 1.0f);
    delay_lines_build(kMultipleDelay.data(), int32_t(kMultipleDelay.size()));
    const Build before = read();

    // Marks left in the reverb far before and far after the change survive the rebuild.
    int32_t* reverb = engine().reverb_buffer.get();
    int32_t* turns = engine().turns_reverb.get();
    const int32_t early = 2 * 1000, late = 2 * (kFrames - 1000);
    reverb[early] = 77;
    reverb[late] = 88;
    if (turns != nullptr) turns[2 * kFrames + late] = 88;
    paste_buffer(faint.data(), int32_t(faint.size()), 140000, 2, 1.0f, 0.0f, 1.0f);
    delay_lines_build(kMultipleDelay.data(), int32_t(kMultipleDelay.size()));
    EXPECT_EQ(engine().reverb_buffer[late], 88);
    EXPECT_EQ(engine().reverb_buffer[early], 77);
    reverb[early] = before.reverb[size_t(early)];
    reverb[late] = before.reverb[size_t(late)];
    if (turns != nullptr) turns[2 * kFrames + late] = before.reverb[size_t(late)];
    expect_rebuild_equals_whole_build(kMultipleDelay);
}

// An echo of the loop alone settles as soon as the loop is as before, while the smoothing line
// after it still rings from the echo's last values: the rebuild must not stop there. The
// notes end at a run of frames, so that some echo ends just before a checkpoint of the lines
// (every 65536 frames for lines this short) and its ringing goes on past it.
TEST_P(ReverbRebuild, GoesOnWhileTheLastLineStillRings) {
    const Lines echo_of_the_loop = {{5000, 0.5f, 1, 2}, {1, 0.95f, 2, 2}};
    const std::vector<int16_t> short_note = make_hit(300, 700);
    delay_lines_build(echo_of_the_loop.data(), int32_t(echo_of_the_loop.size()));
    for (int32_t at = 59800; at < 60300; at += 40) {
        SCOPED_TRACE(at);
        paste_buffer(short_note.data(), int32_t(short_note.size()), at, 2, 80.0f, 0.0f, 1.0f);
        expect_rebuild_equals_whole_build(echo_of_the_loop);
    }
}

// A program that builds once keeps no checkpoints: every build is then whole (a mark left in
// the reverb does not survive an edit far from it), with the same result; turned on again,
// the next build keeps them for the rebuild after it.
TEST_P(ReverbRebuild, WithoutCheckpointsEveryBuildIsWhole) {
    const std::vector<int16_t> loud = make_hit(11025, 180);
    for (int32_t at = 0; at < kFrames; at += 23000)
        paste_buffer(loud.data(), int32_t(loud.size()), at, 2, 60.0f, 0.0f, 1.0f);
    keep_rebuild_checkpoints(0);
    delay_lines_build(kMultipleDelay.data(), int32_t(kMultipleDelay.size()));
    EXPECT_FALSE(engine().reverb_cache.valid);
    EXPECT_TRUE(engine().reverb_cache.states.empty());

    engine().reverb_buffer[2 * 1000] = 77;
    if (engine().turns_reverb) engine().turns_reverb[2 * (kFrames + 1000)] = 77;
    paste_buffer(loud.data(), int32_t(loud.size()), 200000, 2, 30.0f, 0.5f, 1.0f);
    delay_lines_build(kMultipleDelay.data(), int32_t(kMultipleDelay.size()));
    const Build unkept = read();
    EXPECT_NE(unkept.reverb[2 * 1000], 77);

    keep_rebuild_checkpoints(1);
    delay_buffer_clear();
    delay_lines_build(kMultipleDelay.data(), int32_t(kMultipleDelay.size()));
    EXPECT_TRUE(read() == unkept);
    paste_buffer(loud.data(), int32_t(loud.size()), 100000, 2, 20.0f, 0.0f, 1.0f);
    expect_rebuild_equals_whole_build(kMultipleDelay);
}

INSTANTIATE_TEST_SUITE_P(BothLoopModes, ReverbRebuild, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Seamless" : "TailsCut"; });

}  // namespace
