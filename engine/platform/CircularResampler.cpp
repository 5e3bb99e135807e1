// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CircularResampler.h"

#include <samplerate.h>

#include <cmath>
#include <stdexcept>

namespace mixcore {

std::vector<float> resampleLoop(const std::vector<float>& source, int channels, double inputRate,
                                double outputRate) {
    const size_t frames = source.size() / size_t(channels);
    if (inputRate == outputRate || frames == 0) return source;
    const double ratio = outputRate / inputRate;
    const size_t outFrames = size_t(std::llround(double(frames) * ratio));

    // Three turns of the loop in, as one stream to the converter.
    std::vector<float> in(source.size() * 3);
    for (int turn = 0; turn < 3; ++turn) std::copy(source.begin(), source.end(), in.begin() + turn * source.size());
    std::vector<float> out(size_t(std::ceil(double(3 * frames) * ratio)) * channels + 64 * channels);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = long(3 * frames);
    data.data_out = out.data();
    data.output_frames = long(out.size() / channels);
    data.src_ratio = ratio;
    data.end_of_input = 1;
    if (const int error = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, channels))
        throw std::runtime_error(std::string("resampling failed: ") + src_strerror(error));

    // The middle turn: output frame k stands for time k / outputRate of the three turns.
    std::vector<float> loop(outFrames * channels);
    const size_t start = size_t(std::llround(double(frames) * ratio));
    for (size_t i = 0; i < outFrames; ++i)
        for (int c = 0; c < channels; ++c) {
            const size_t at = (start + i) * channels + c;
            loop[i * channels + c] = at < size_t(data.output_frames_gen) * channels ? out[at] : 0.0f;
        }
    return loop;
}

}  // namespace mixcore
