// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The preview of a sample is what the loop plays for one note of it alone at full volume,
// centred: checked against the CD export of a loop that holds only that note, which scales
// and converts by the same rules as playback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "mixcore.h"

namespace {

std::vector<int16_t> noise(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-20000, 20000);
    std::vector<int16_t> out(count);
    for (int16_t& v : out) v = int16_t(value(random));
    return out;
}

std::vector<int16_t> preview(const std::vector<int16_t>& samples, int16_t channels) {
    const int32_t values = preview_note(samples.data(), int32_t(samples.size()), channels, nullptr);
    std::vector<int16_t> out(size_t(std::max(values, 0)));
    EXPECT_EQ(preview_note(samples.data(), int32_t(samples.size()), channels, out.data()), values);
    return out;
}

// The first `frames` stereo frames of the CD export of a loop holding the note alone, at
// its start. The loop runs past the note by more than the export's closing fade.
std::vector<int16_t> exportedNote(const std::vector<int16_t>& samples, int16_t channels, int32_t frames) {
    free_buffers();
    alloc_buffers(frames + 1000, frames + 1000);
    paste_buffer(samples.data(), int32_t(samples.size()), 0, channels, 100.0f, 0.0f, 1.0f);
    std::vector<uint8_t> image(size_t(wavefile_output_size(2, 44100, 2)));
    master_to_wavefile(image.data(), 2, 44100, 2);
    free_buffers();
    std::vector<int16_t> out(size_t(2 * frames));
    for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(image[44 + 2 * i] | image[45 + 2 * i] << 8);
    return out;
}

TEST(PreviewNote, IsTheLoopPlayingTheNoteAloneAtFullVolumeCentred) {
    set_volume_multiple(100.0f);
    for (int16_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const int32_t frames = 3000;
        const std::vector<int16_t> samples = noise(size_t(frames * channels), 7u + unsigned(channels));
        const std::vector<int16_t> values = preview(samples, channels);
        ASSERT_EQ(values.size(), size_t(2 * frames)) << "two channels at the sample's own rate";
        EXPECT_EQ(values, exportedNote(samples, channels, frames));

        int peak = 0;
        for (int16_t v : values) peak = std::max(peak, std::abs(int(v)));
        EXPECT_EQ(peak, 29491) << "the loudest value at 90 % of full scale";
        bool sidesDiffer = false;
        for (int32_t i = 0; i < frames; ++i) sidesDiffer |= values[size_t(2 * i)] != values[size_t(2 * i + 1)];
        EXPECT_EQ(sidesDiffer, channels == 2) << "a mono note sounds the same on both sides";
    }
}

TEST(PreviewNote, NothingToPreview) {
    const std::vector<int16_t> samples(10, 1000);
    EXPECT_EQ(preview_note(nullptr, 10, 1, nullptr), 0);
    EXPECT_EQ(preview_note(samples.data(), 0, 1, nullptr), 0);
    EXPECT_EQ(preview_note(samples.data(), 1, 2, nullptr), 0) << "half a stereo frame";
    EXPECT_EQ(preview_note(samples.data(), 10, 3, nullptr), 0);
    // A silent sample previews as silence.
    const std::vector<int16_t> silence(10, 0);
    EXPECT_EQ(preview(silence, 1), std::vector<int16_t>(20, 0));
}

}  // namespace
