// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoundFixtures.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tabulon::testing {

// Writes sound files through libsndfile and measures 16-bit values by counting zero crossings.
// Each channel of a sine file gets its own multiple of the base frequency, so the crossings tell
// the channels apart. canonicalValues turns an image's bytes into values that upwardCrossings can
// count.
void writeSineFile(const std::string& path, const SineFile& sine) {
    SF_INFO info{};
    info.samplerate = sine.rate;
    info.channels = sine.channels;
    info.format = sine.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed open leaves no handle, so a null one asks libsndfile for the error of that open.
    if (!file) throw std::runtime_error(std::string("libsndfile cannot write ") + path + ": " + sf_strerror(nullptr));
    // Strings set before the first frame go into a LIST chunk ahead of the data.
    if (sine.withInfoChunk) sf_set_string(file, SF_STR_TITLE, "A sine written by the import test");
    std::vector<double> values(size_t(sine.frames) * size_t(sine.channels));
    for (int i = 0; i < sine.frames; ++i)
        for (int c = 0; c < sine.channels; ++c) {
            const double f = sine.frequency * (c + 1);
            values[size_t(i) * size_t(sine.channels) + size_t(c)] =
                0.5 * std::sin(2 * std::numbers::pi * f * i / sine.rate);
        }
    sf_writef_double(file, values.data(), sine.frames);
    sf_close(file);
}

void writeFloatFile(const std::string& path, int format, int rate, int channels, std::span<const float> values) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error(std::string("libsndfile cannot write ") + path + ": " + sf_strerror(nullptr));
    // Counted in frames: six values in two channels make three.
    sf_writef_float(file, values.data(), sf_count_t(values.size()) / channels);
    sf_close(file);
}

int upwardCrossings(std::span<const int16_t> values, int channels, int channel) {
    int count = 0;
    // Starts at the channel's second frame, as each value is compared with the one a frame
    // earlier. The values -3, 0, 5 count once, at the 0.
    for (size_t i = size_t(channels + channel); i < values.size(); i += size_t(channels))
        if (values[i - size_t(channels)] < 0 && values[i] >= 0) ++count;
    return count;
}

std::vector<int16_t> canonicalValues(std::span<const uint8_t> image) {
    std::vector<int16_t> out;
    // Low byte first: 34 12 gives 0x1234. An odd last byte is ignored, and an image of up to 45
    // bytes gives no values.
    for (size_t i = 44; i + 1 < image.size(); i += 2) out.push_back(int16_t(image[i] | image[i + 1] << 8));
    return out;
}

}  // namespace tabulon::testing
