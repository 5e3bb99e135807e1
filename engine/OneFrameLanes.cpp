// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OneFrameLanes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "EffectKernels.h"
#include "OneFrameLanesWide.h"

namespace mixcore {

namespace {

using effects::ExactGain;

constexpr int kLanes = kWideLanes;
// Frames a lane runs from its guess before its start, and frames of input kept after its
// start for a correction. A difference of 2^31 shrinks below one within about 420 frames at
// the presets' gain 0.95; the rest is the tail of differences of one, which truncation ends
// at random.
constexpr int64_t kWarmUp = 4096;
constexpr int64_t kKept = 16384;
// Shorter streams run value after value: lanes would not pay for their warm-up. (A lane
// shorter than the kept input is put right in whole when its guess was wrong, and the lane
// after it is then checked against the corrected value.)
constexpr int64_t kShortest = 16 * kWarmUp;

// The channels a chain runs on: both, or only `First`.
template <int Channels, int First>
struct Chans {
    static constexpr int count = Channels;
    static constexpr int channel(int k) { return Channels == 2 ? k : First; }
};

// The plain recurrence over frames [begin, end), from the value before begin; both channels
// side by side, so that their two chains overlap in the processor.
template <class C>
void serial(int32_t* values, int64_t begin, int64_t end, ExactGain gain) {
    if constexpr (C::count == 2) {
        if (begin >= end) return;
        int32_t left = values[2 * (begin - 1)], right = values[2 * (begin - 1) + 1];
        for (int64_t t = begin; t < end; ++t) {
            left = gain.apply(left, values[2 * t]);
            right = gain.apply(right, values[2 * t + 1]);
            values[2 * t] = left;
            values[2 * t + 1] = right;
        }
        return;
    }
    for (int k = 0; k < C::count; ++k) {
        const int c = C::channel(k);
        int32_t source = values[2 * (begin - 1) + c];
        for (int64_t t = begin; t < end; ++t) {
            source = gain.apply(source, values[2 * t + c]);
            values[2 * t + c] = source;
        }
    }
}

template <class C>
bool run_lanes(int32_t* values, int64_t frames, ExactGain gain, LargeArray<int32_t>& kept) {
    constexpr int kChains = C::count;
    // Lane j covers frames [start[j], start[j + 1]); lane 0 starts after the kept frame 0.
    const int64_t width = frames / kLanes;
    int64_t start[kLanes + 1];
    for (int j = 0; j < kLanes; ++j) start[j] = j * width;
    start[0] = 1;
    start[kLanes] = frames;

    // The input after each guessed start, kept for a correction.
    constexpr size_t kept_values = size_t(kLanes) * 2 * size_t(kKept);
    if (!kept || kept.get_deleter().bytes < kept_values * sizeof(int32_t)) {
        kept = large_zeroed<int32_t>(kept_values);
        if (!kept) throw std::bad_alloc();
    }
    for (int j = 1; j < kLanes; ++j)
        std::copy_n(values + 2 * start[j], 2 * std::min(kKept, start[j + 1] - start[j]), kept.get() + size_t(j) * 2 * kKept);

    // Guesses: each lane after the first runs over the frames ahead of its start from 0.
    int32_t source[kLanes][kChains];
    for (int k = 0; k < kChains; ++k) {
        source[0][k] = values[C::channel(k)];
        for (int j = 1; j < kLanes; ++j) source[j][k] = 0;
    }
    const bool wide = kChains == 2 && lanes_wide_usable(gain);
    if (wide) {
        int64_t first[kLanes];
        first[0] = start[1] - kWarmUp;  // lane 0 needs no guess: it only keeps the others company
        for (int j = 1; j < kLanes; ++j) first[j] = start[j] - kWarmUp;
        lanes_wide(values, first, kWarmUp, &source[0][0], gain, false);
        for (int k = 0; k < kChains; ++k) source[0][k] = values[C::channel(k)];
    } else {
        for (int64_t s = 0; s < kWarmUp; ++s)
            for (int j = 1; j < kLanes; ++j)
                for (int k = 0; k < kChains; ++k)
                    source[j][k] = gain.apply(source[j][k], values[2 * (start[j] - kWarmUp + s) + C::channel(k)]);
    }
    int32_t guess[kLanes][kChains];
    std::copy_n(&source[0][0], kLanes * kChains, &guess[0][0]);

    // All lanes side by side, then each lane's last frames on its own.
    const int64_t common = width - 1;
    if (wide) {
        lanes_wide(values, start, common, &source[0][0], gain, true);
    } else {
        for (int64_t s = 0; s < common; ++s)
            for (int j = 0; j < kLanes; ++j)
                for (int k = 0; k < kChains; ++k) {
                    int32_t& value = values[2 * (start[j] + s) + C::channel(k)];
                    source[j][k] = gain.apply(source[j][k], value);
                    value = source[j][k];
                }
    }
    for (int j = 0; j < kLanes; ++j) serial<C>(values, start[j] + common, start[j + 1], gain);

    // Check the guesses in order, so each lane's left neighbour is already right.
    for (int j = 1; j < kLanes; ++j) {
        const int64_t length = start[j + 1] - start[j];
        const int32_t* input = kept.get() + size_t(j) * 2 * kKept;
        for (int k = 0; k < kChains; ++k) {
            const int c = C::channel(k);
            int32_t truth = values[2 * (start[j] - 1) + c];
            if (truth == guess[j][k]) continue;
            int64_t s = 0;
            for (; s < length; ++s) {
                if (s == kKept) return false;
                int32_t& value = values[2 * (start[j] + s) + c];
                truth = gain.apply(truth, input[2 * s + c]);
                if (truth == value) break;  // the two runs met: the rest agrees
                value = truth;
            }
        }
    }
    return true;
}

}  // namespace

bool one_frame_lanes_fit(const mixcore_delay_line& line) {
    const auto exact = effects::exact_gain(line.gain);
    return line.delay == 1 && line.type == 2 && line.channel >= 0 && line.channel <= 2 && exact &&
           std::fabs(line.gain) < 1.0f;
}

bool one_frame_lanes(int32_t* values, int64_t frames, const mixcore_delay_line& line,
                     LargeArray<int32_t>& kept) {
    const ExactGain gain = *effects::exact_gain(line.gain);
    if (frames < 2) return true;
    if (frames < kShortest) {
        if (line.channel == 2) serial<Chans<2, 0>>(values, 1, frames, gain);
        else if (line.channel == 0) serial<Chans<1, 0>>(values, 1, frames, gain);
        else serial<Chans<1, 1>>(values, 1, frames, gain);
        return true;
    }
    if (line.channel == 2) return run_lanes<Chans<2, 0>>(values, frames, gain, kept);
    if (line.channel == 0) return run_lanes<Chans<1, 0>>(values, frames, gain, kept);
    return run_lanes<Chans<1, 1>>(values, frames, gain, kept);
}

}  // namespace mixcore
