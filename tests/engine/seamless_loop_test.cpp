// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The seamless loop: pastes wrap round the loop's end as often as the sound lasts, removal
// still cancels exactly, the reverb is the second of two turns, and the export runs into
// its own start without a fade; with the mode off everything is the loop as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

std::vector<int32_t> reverb() {
    std::vector<int32_t> out(size_t(mixcore::engine().loop_length));
    copy_reverb_buffer(out.data(), int32_t(out.size()));
    return out;
}


std::vector<int16_t> noise(size_t values, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sample(-30000, 30000);
    std::vector<int16_t> out(values);
    for (auto& v : out) v = int16_t(sample(random));
    return out;
}

// Sums a long buffer into one of `entries` entries, turn after turn, wrapping like the
// engine's int32 sums.
std::vector<int32_t> folded(const std::vector<int32_t>& unrolled, size_t entries) {
    std::vector<int32_t> out(entries, 0);
    for (size_t i = 0; i < unrolled.size(); ++i)
        out[i % entries] = int32_t(uint32_t(out[i % entries]) + uint32_t(unrolled[i]));
    return out;
}

class SeamlessLoop : public ::testing::Test {
protected:
    void SetUp() override { set_volume_multiple(100.0f); }
    void TearDown() override {
        set_seamless_loop(0);
        free_buffers();
    }
};

struct NoteCase {
    const char* name;
    int16_t channels;
    int32_t frames;    // source frames of the note
    int32_t position;  // may lie outside the loop
    float pitch;
    float volume;
};

// The loop has 50 frames; a paste that wraps is the same paste into a loop long enough to
// hold it whole, folded back onto 50 frames.
TEST_F(SeamlessLoop, WrappedPasteIsTheWholePasteFoldedOntoTheLoop) {
    constexpr int32_t kLoop = 50;
    const NoteCase cases[] = {
        {"mono past the end", 1, 30, 40, 1.0f, 100},
        {"stereo past the end", 2, 30, 40, 1.0f, 80},
        {"pitched up past the end", 1, 60, 35, 1.7f, 100},
        {"pitched down stereo, several turns", 2, 70, 45, 0.6f, 90},
        {"longer than the loop, four turns", 1, 190, 7, 1.0f, 100},
        {"stereo, three turns exactly", 2, 150, 0, 1.0f, 60},
        {"before the loop start", 1, 30, -12, 1.0f, 100},
        {"beyond the loop end", 2, 20, 130, 1.0f, 100},
        {"absurd gain", 1, 80, 33, 1.0f, 1.0e6f},
        {"absurd gain pitched", 2, 80, 33, 0.9f, -1.0e6f},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> note = noise(size_t(c.frames) * c.channels, unsigned(c.frames));
        const int32_t count = int32_t(note.size());
        const int32_t start = ((c.position % kLoop) + kLoop) % kLoop;

        // The whole sound in a loop long enough, the mode off.
        set_seamless_loop(0);
        ASSERT_EQ(alloc_buffers(start + 2 * c.frames + 64, 16), 0);
        paste_buffer(note.data(), count, start, c.channels, c.volume, 0.3f, c.pitch);
        const std::vector<int32_t> whole = master();

        ASSERT_EQ(alloc_buffers(kLoop, 10), 0);
        EXPECT_EQ(set_seamless_loop(1), 1);
        paste_buffer(note.data(), count, c.position, c.channels, c.volume, 0.3f, c.pitch);
        EXPECT_EQ(master(), folded(whole, 2 * kLoop));
    }
}

TEST_F(SeamlessLoop, NoteEndingInsideTheLoopIsPastedAlikeInBothModes) {
    const std::vector<int16_t> note = noise(60, 3);
    for (float pitch : {1.0f, 1.4f}) {
        ASSERT_EQ(alloc_buffers(200, 50), 0);
        set_seamless_loop(0);
        paste_buffer(note.data(), 60, 120, 2, 90, -0.2f, pitch);
        const std::vector<int32_t> cut = master();
        ASSERT_EQ(alloc_buffers(200, 50), 0);
        set_seamless_loop(1);
        paste_buffer(note.data(), 60, 120, 2, 90, -0.2f, pitch);
        EXPECT_EQ(master(), cut);
    }
}

// Notes of every kind pasted in one order and taken out in another leave silence.
TEST_F(SeamlessLoop, RemovalByNegatedVolumeCancelsWrappedNotesExactly) {
    ASSERT_EQ(alloc_buffers(97, 97), 0);
    set_seamless_loop(1);
    struct Pasted {
        std::vector<int16_t> note;
        int16_t channels;
        int32_t position;
        float volume, pan, pitch;
    };
    std::vector<Pasted> notes;
    std::mt19937 random(20);
    for (int i = 0; i < 24; ++i) {
        const int16_t channels = int16_t(1 + i % 2);
        const size_t frames = size_t(10 + random() % 400);  // up to four turns
        const float pitch = i % 3 == 0 ? 1.0f : 0.3f + float(random() % 200) / 100.0f;
        const float volume = i == 5 ? 3.0e7f : float(1 + random() % 100);
        notes.push_back({noise(frames * channels, unsigned(i)), channels, int32_t(random() % 300) - 100, volume,
                         float(int(random() % 200) - 100) / 100.0f, pitch});
    }
    for (const Pasted& p : notes)
        paste_buffer(p.note.data(), int32_t(p.note.size()), p.position, p.channels, p.volume, p.pan, p.pitch);
    ASSERT_NE(master(), std::vector<int32_t>(2 * 97, 0));
    std::shuffle(notes.begin(), notes.end(), random);
    for (const Pasted& p : notes)
        paste_buffer(p.note.data(), int32_t(p.note.size()), p.position, p.channels, -p.volume, p.pan, p.pitch);
    EXPECT_EQ(master(), std::vector<int32_t>(2 * 97, 0));
}

// The reverb lines of a build, one of them longer than the loop.
void runLines() {
    delay_line_execute(37, 0.4f, 0);
    delay_line_channel(53, 0.31f, 0, 1);
    delay_line_channel(410, 0.2f, 0, 0);
    delay_line_execute(90, 0.25f, 1);
    filter_execute(0.3f, 0.5f, 0.2f, 0);
    delay_line_execute(1, 0.95f, 2);
}

// The circular reverb is the second turn of the same lines run over the loop played twice
// (the notes pasted twice into a circle twice as long). A note pasted after the build
// began is heard by the lines that follow, as in the loop as written.
TEST_F(SeamlessLoop, CircularReverbIsTheSecondTurnOfTheLoopPlayedTwice) {
    constexpr int32_t kLoop = 300;
    const std::vector<int16_t> first = noise(2 * 120, 1), second = noise(80, 2);
    const auto paste = [&](int32_t turns) {
        for (int32_t t = 0; t < turns; ++t) {
            paste_buffer(first.data(), int32_t(first.size()), 250 + t * kLoop, 2, 90, 0.2f, 1.0f);
            paste_buffer(second.data(), int32_t(second.size()), 40 + t * kLoop, 1, 70, -0.6f, 0.8f);
        }
    };

    set_seamless_loop(1);
    ASSERT_EQ(alloc_buffers(kLoop, 100), 0);
    paste_buffer(first.data(), int32_t(first.size()), 250, 2, 90, 0.2f, 1.0f);
    delay_buffer_clear();
    paste_buffer(second.data(), int32_t(second.size()), 40, 1, 70, -0.6f, 0.8f);
    runLines();
    const std::vector<int32_t> circular = reverb();
    const std::vector<int32_t> loopMaster = master();

    ASSERT_EQ(alloc_buffers(2 * kLoop, 100), 0);
    paste(2);
    std::vector<int32_t> twice = loopMaster;
    twice.insert(twice.end(), loopMaster.begin(), loopMaster.end());
    ASSERT_EQ(master(), twice);
    set_seamless_loop(0);
    delay_buffer_clear();
    runLines();
    const std::vector<int32_t> built = reverb();
    EXPECT_EQ(circular, std::vector<int32_t>(built.begin() + 2 * kLoop, built.end()));
    // The echoes of the last notes ring at the start, where the first turn is still quiet.
    EXPECT_NE(circular[0], 0);
    EXPECT_NE(built[0], circular[0]);
}

// The export's data chunk (header and any pad byte left off).
std::vector<uint8_t> exported(int16_t channels, int32_t rate, int16_t bytes) {
    std::vector<uint8_t> image(size_t(wavefile_output_size(channels, rate, bytes)));
    master_to_wavefile(image.data(), channels, rate, bytes);
    const size_t data = size_t(image[40] | image[41] << 8 | image[42] << 16 | image[43] << 24);
    return std::vector<uint8_t>(image.begin() + 44, image.begin() + long(44 + data));
}

// The same mix exported in both modes: only the last 441 frames differ, where the loop as
// written fades and the seamless one keeps its full level, running on into its start.
TEST_F(SeamlessLoop, ExportFadesOnlyTheLoopAsWritten) {
    struct Format {
        int16_t channels;
        int32_t rate;
        int16_t bytes;
    };
    for (Format f : {Format{2, 44100, 2}, Format{1, 22050, 1}}) {
        SCOPED_TRACE(f.channels);
        ASSERT_EQ(alloc_buffers(4410, 2205), 0);
        const std::vector<int16_t> hum = noise(2 * 4410, 9);
        paste_buffer(hum.data(), int32_t(hum.size()), 0, 2, 70, 0, 1.0f);
        set_reverbamp(0.5f);
        delay_line_execute(100, 0.3f, 1);
        set_seamless_loop(0);
        const std::vector<uint8_t> cut = exported(f.channels, f.rate, f.bytes);
        set_seamless_loop(1);
        const std::vector<uint8_t> seamless = exported(f.channels, f.rate, f.bytes);
        set_seamless_loop(0);

        const size_t tail = 441 * size_t(f.channels) * size_t(f.bytes);
        ASSERT_EQ(cut.size(), seamless.size());
        EXPECT_TRUE(std::equal(cut.begin(), cut.end() - long(tail), seamless.begin()));
        // The fade brings the cut export's last frame close to silence; the seamless one
        // keeps the loop's level to its end.
        const int silence = f.bytes == 2 ? 0 : 128;
        const auto level = [&](const std::vector<uint8_t>& image, size_t i) {
            return std::abs((f.bytes == 2 ? int(int16_t(image[i] | image[i + 1] << 8)) : int(image[i])) - silence);
        };
        int loud = 0;
        for (size_t i = seamless.size() - tail; i < seamless.size(); i += size_t(f.bytes))
            loud = std::max(loud, level(seamless, i));
        EXPECT_GT(loud, f.bytes == 2 ? 10000 : 40);
        EXPECT_LT(level(cut, cut.size() - size_t(f.bytes)) * 100, loud);
    }
}

}  // namespace
