// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The steady level's limiter (SteadyLevel.h). Gains are worked out in double in written
// order and kept in single precision.
#include "SteadyLevel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "EngineState.h"
#include "SinglePrecision.h"

using mixcore::engine;

namespace mixcore {

namespace {

constexpr double kCeiling = 29204.0;      // 32768 x 10^(-1/20), rounded down: 1 dB below full scale
constexpr int64_t kLookAhead = 66;        // 1.5 ms
constexpr double kReleaseStep = 1.0 / 4410.0;  // the gain rises back by at most 1 in 100 ms

int64_t wrap(int64_t frame, int64_t frames) { return (frame % frames + frames) % frames; }

// sums[f] = held[f] + held[f - 1] + ... + held[f - kLookAhead + 1], round the loop, each sum
// added in exactly that order from 0.0. Worked a block of frames at a time and one term at a
// time across the block, so that the additions of neighbouring frames run side by side (and
// in the cache) while every sum still sees its terms in the same order.
void look_ahead_sums(const std::vector<double>& held, std::vector<double>& sums) {
    const int64_t frames = int64_t(held.size());
    constexpr int64_t kBlock = 2048;
    for (int64_t from = 0; from < frames; from += kBlock) {
        const int64_t to = std::min(frames, from + kBlock);
        double* sum = sums.data() + from;
        std::fill(sum, sum + (to - from), 0.0);
        for (int64_t k = 0; k < kLookAhead; ++k) {
            // Frames of the block whose term k lies before the loop's start read its end.
            const int64_t straight = std::clamp(k, from, to);
            for (int64_t f = from; f < straight; ++f) sum[f - from] += held[size_t(wrap(f - k, frames))];
            const double* term = held.data() + (straight - k);
            for (int64_t f = straight; f < to; ++f) sum[f - from] += term[f - straight];
        }
    }
}

// held[f] = the least of need[f], need[f + 1], ..., need[f + kLookAhead - 1], round the loop;
// the frames a block at a time and one term at a time across the block, as above.
void look_ahead_mins(const std::vector<double>& need, std::vector<double>& held) {
    const int64_t frames = int64_t(need.size());
    constexpr int64_t kBlock = 2048;
    for (int64_t from = 0; from < frames; from += kBlock) {
        const int64_t to = std::min(frames, from + kBlock);
        double* least = held.data() + from;
        std::fill(least, least + (to - from), 1.0);
        for (int64_t k = 0; k < kLookAhead; ++k) {
            // Frames of the block whose term k lies past the loop's end read its start.
            const int64_t straight = std::clamp(frames - k, from, to);
            const double* term = need.data() + k;
            for (int64_t f = from; f < straight; ++f) least[f - from] = std::min(least[f - from], term[f]);
            for (int64_t f = straight; f < to; ++f)
                least[f - from] = std::min(least[f - from], need[size_t(wrap(f + k, frames))]);
        }
    }
}

}  // namespace

// Rebuilds the limiter's gains for the loop as it is now and the output scale `scale`;
// empty when no frame passes the ceiling. Called by set_scale, never by playback.
void rebuild_limiter(EngineState& e, double scale) {
    e.limiter_gains.clear();
    e.limiter_cut_db = 0.0f;
    const int32_t* master = e.master_buffer.get();
    const int32_t* reverb = e.reverb_buffer.get();
    const int64_t frames = int64_t(e.loop_length) / 2;
    if (e.level_reference <= 0 || master == nullptr || reverb == nullptr || frames <= 0) return;
    const double amp = e.reverb_amp;
    std::vector<double> need;
    try {
        for (int64_t f = 0; f < frames; ++f) {
            const double left = std::fabs(double(master[2 * f]) + double(reverb[2 * f]) * amp);
            const double right = std::fabs(double(master[2 * f + 1]) + double(reverb[2 * f + 1]) * amp);
            const double level = std::max(left, right) * scale;
            if (!(level > kCeiling)) continue;
            if (need.empty()) need.assign(size_t(frames), 1.0);
            need[size_t(f)] = kCeiling / level;
        }
        if (need.empty()) return;
        // Each frame's gain holds over the look-ahead before it.
        std::vector<double> held(static_cast<size_t>(frames));
        look_ahead_mins(need, held);
        need = std::vector<double>();
        // Let go slowly after each cut, twice round so that the loop's start follows its end.
        double released = 1.0;
        for (int turn = 0; turn < 2; ++turn)
            for (int64_t f = 0; f < frames; ++f) {
                released = std::min(held[size_t(f)], released + kReleaseStep);
                if (turn == 1) held[size_t(f)] = released;
            }
        // The mean of the look-ahead frames up to each frame: a straight approach that is
        // never above any gain a frame needs.
        e.limiter_gains.assign(size_t(frames), 1.0f);
        std::vector<double> sums(static_cast<size_t>(frames));
        look_ahead_sums(held, sums);
        double deepest = 1.0;
        for (int64_t f = 0; f < frames; ++f) {
            const float gain = to_single(sums[size_t(f)] / double(kLookAhead));
            e.limiter_gains[size_t(f)] = gain;
            deepest = std::min(deepest, double(gain));
        }
        e.limiter_cut_db = to_single(-20.0 * std::log10(deepest));
    } catch (const std::bad_alloc&) {
        e.limiter_gains.clear();  // no memory: the loop plays unlimited
        e.limiter_cut_db = 0.0f;
    }
}

}  // namespace mixcore

extern "C" {

void set_level_reference(int32_t reference) {
    auto& e = engine();
    e.level_reference = reference > 0 ? reference : 0;
    e.peak_stale = true;  // the next set_scale works the scale and the limiter out again
}

int32_t level_reference(void) { return engine().level_reference; }

float limiter_cut_db(void) { return engine().limiter_cut_db; }

float limiter_cut_at(int32_t frame) {
    const auto& e = engine();
    if (frame < 0 || size_t(frame) >= e.limiter_gains.size()) return 0.0f;
    return mixcore::to_single(-20.0 * std::log10(double(e.limiter_gains[size_t(frame)])));
}

int32_t copy_limiter_gains(float* dest, int32_t capacity) {
    const auto& e = engine();
    const int32_t frames = int32_t(e.limiter_gains.size());
    if (dest != nullptr && capacity > 0) std::copy_n(e.limiter_gains.begin(), std::min(capacity, frames), dest);
    return frames;
}

}  // extern "C"
