// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DelayLineRunner.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <type_traits>

#include "EchoSpan.h"

namespace mixcore {

using effects::exact_gain;
using effects::ExactGain;
using effects::ExtendedGain;
using effects::line_source;

struct DelayLineRunner::Line {
    int64_t delay = 0;  // frames
    int32_t type = 0;
    bool on[2] = {false, false};  // the channels the line works on
    std::optional<ExactGain> exact;
    long double extended = 0;
    // Per channel, the line's last sources, indexed by stream frame modulo the capacity (a
    // power of two of at least delay + kBlockFrames, so a block never overwrites a source it
    // still has to read). A one-frame line keeps only its last source, in carry.
    int32_t* ring[2] = {nullptr, nullptr};
    int64_t mask = 0;
    int32_t carry[2] = {0, 0};
};

namespace {

template <int Type>
using TypeTag = std::integral_constant<int, Type>;

// Calls f(TypeTag<type>, gain) with the line's gain in its exact integer form when it has one.
template <class Line, class F>
void with_line_kinds(const Line& line, F&& f) {
    auto by_gain = [&](auto type) {
        if (line.exact) f(type, *line.exact);
        else f(type, ExtendedGain{line.extended});
    };
    switch (line.type) {
        case 0: by_gain(TypeTag<0>{}); break;
        case 1: by_gain(TypeTag<1>{}); break;
        default: by_gain(TypeTag<2>{}); break;
    }
}

// Delay 0: each value feeds itself, once.
template <int Type, class Gain>
void self_feed(const int32_t* __restrict master, int32_t* __restrict stage, int64_t n, Gain gain) {
    for (int64_t i = 0; i < n; ++i) stage[i] = gain.apply(line_source<Type>(master[i], stage[i]), stage[i]);
}

// Delay 1: every value's source is the one just made a frame back, a true recurrence; the
// source travels in a register. `first` frames at the start only pass their source on.
template <int Type, class Gain>
void one_frame(const int32_t* __restrict master, int32_t* __restrict stage, int64_t n, int64_t first,
               int32_t& carry, Gain gain) {
    int32_t source = carry;
    for (int64_t i = 0; i < n; ++i) {
        if (i >= first) stage[i] = gain.apply(source, stage[i]);
        source = line_source<Type>(master[i], stage[i]);
    }
    carry = source;
}

// The same on both channels at once, so that the two recurrences overlap in the processor.
template <int Type, class Gain>
void one_frame_both(const int32_t* __restrict master0, const int32_t* __restrict master1,
                    int32_t* __restrict stage0, int32_t* __restrict stage1, int64_t n,
                    int64_t first, int32_t (&carry)[2], Gain gain) {
    int32_t source0 = carry[0], source1 = carry[1];
    int64_t i = 0;
    for (; i < first && i < n; ++i) {
        source0 = line_source<Type>(master0[i], stage0[i]);
        source1 = line_source<Type>(master1[i], stage1[i]);
    }
    for (; i < n; ++i) {
        const int32_t value0 = gain.apply(source0, stage0[i]);
        const int32_t value1 = gain.apply(source1, stage1[i]);
        stage0[i] = value0;
        stage1[i] = value1;
        source0 = line_source<Type>(master0[i], value0);
        source1 = line_source<Type>(master1[i], value1);
    }
    carry[0] = source0;
    carry[1] = source1;
}

// Delay d >= 2 on one channel, block frames [0, n) at stream frame t0: taken in spans of at
// most d frames, none of which reads a source written in the same span.
template <int Type, class Gain>
void delayed(const int32_t* master, int32_t* stage, int64_t n, int64_t t0, int64_t delay,
             int32_t* ring, int64_t mask, Gain gain) {
    const int64_t capacity = mask + 1;
    int64_t f = 0;
    while (f < n) {
        const int64_t t = t0 + f;
        const int64_t write = t & mask;
        int64_t span = std::min(n - f, capacity - write);
        if (t < delay) {  // before the first echo: only the sources are kept
            span = std::min(span, delay - t);
            pass_sources<Type>(master + f, stage + f, ring + write, span);
        } else {
            const int64_t read = (t - delay) & mask;
            span = std::min({span, delay, capacity - read});
            echo_span<Type>(ring + read, master + f, stage + f, ring + write, span, gain);
        }
        f += span;
    }
}

void deinterleave(const int32_t* __restrict values, int32_t* __restrict left, int32_t* __restrict right,
                  int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) {
        left[i] = values[2 * i];
        right[i] = values[2 * i + 1];
    }
}

void interleave(const int32_t* __restrict left, const int32_t* __restrict right, int32_t* __restrict values,
                int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) {
        values[2 * i] = left[i];
        values[2 * i + 1] = right[i];
    }
}

}  // namespace

DelayLineRunner::DelayLineRunner(const mixcore_delay_line* lines, int32_t count,
                                 std::vector<int32_t>* ring_storage) {
    size_t ring_entries = 0;
    for (int32_t k = 0; lines != nullptr && k < count; ++k) {
        const mixcore_delay_line& given = lines[k];
        if (given.delay < 0 || given.type < 0 || given.type > 2) continue;
        if (given.channel < 0 || given.channel > 2) continue;
        Line line;
        line.delay = given.delay;
        line.type = given.type;
        line.on[0] = given.channel != 1;
        line.on[1] = given.channel != 0;
        line.exact = exact_gain(given.gain);
        line.extended = given.gain;
        if (line.delay >= 2) {
            const auto capacity = std::bit_ceil(uint64_t(line.delay + kBlockFrames));
            line.mask = int64_t(capacity) - 1;
            for (int c = 0; c < 2; ++c)
                if (line.on[c]) ring_entries += capacity;
        }
        lines_.push_back(std::move(line));
    }
    // A ring entry is read only after the stream wrote it, so the rings need no clearing.
    std::vector<int32_t>& rings = ring_storage != nullptr ? *ring_storage : own_rings_;
    if (rings.size() < ring_entries) rings.resize(ring_entries);
    int32_t* next = rings.data();
    for (Line& line : lines_)
        for (int c = 0; c < 2; ++c)
            if (line.delay >= 2 && line.on[c]) {
                line.ring[c] = next;
                next += line.mask + 1;
            }
    for (int c = 0; c < 2; ++c) {
        master_[c].reset(new int32_t[kBlockFrames]);
        stage_[c].reset(new int32_t[kBlockFrames]);
    }
}

DelayLineRunner::~DelayLineRunner() = default;

// The state of a line of delay d >= 2 on one channel: the sources of frames [p - d, p), up to
// two stretches of its ring, after the frames before the stream's start (no values: read as
// 0). A one-frame line: its carry on both channels. f(values, n) sees each stretch in order.
template <class F>
void DelayLineRunner::for_each_state(size_t lines, F&& f) {
    const int64_t p = position_;
    for (size_t k = 0; k < lines && k < lines_.size(); ++k) {
        Line& line = lines_[k];
        if (line.delay == 1) f(line.carry, int64_t{2});
        if (line.delay < 2) continue;
        for (int c = 0; c < 2; ++c) {
            if (!line.on[c]) continue;
            const int64_t before = std::clamp<int64_t>(line.delay - p, 0, line.delay);
            if (before > 0) f(nullptr, before);
            for (int64_t frame = p - line.delay + before; frame < p;) {
                const int64_t at = frame & line.mask;
                const int64_t n = std::min(p - frame, line.mask + 1 - at);
                f(line.ring[c] + at, n);
                frame += n;
            }
        }
    }
}

size_t DelayLineRunner::line_count() const { return lines_.size(); }

size_t DelayLineRunner::state_entries(size_t lines) {
    size_t entries = 0;
    for_each_state(lines, [&](int32_t*, int64_t n) { entries += size_t(n); });
    return entries;
}

void DelayLineRunner::save_state(size_t lines, int32_t* out) {
    for_each_state(lines, [&](const int32_t* values, int64_t n) {
        if (values != nullptr) std::copy_n(values, n, out);
        else std::fill_n(out, n, 0);
        out += n;
    });
}

bool DelayLineRunner::state_kept_or_saved(size_t lines, int32_t* saved) {
    bool equal = true;
    for_each_state(lines, [&](const int32_t* values, int64_t n) {
        if (values == nullptr) {
            std::fill_n(saved, n, 0);
        } else if (equal) {
            // Compared up to the first difference; copied from there on.
            const int64_t same = std::mismatch(values, values + n, saved).first - values;
            equal = same == n;
            std::copy(values + same, values + n, saved + same);
        } else {
            std::copy_n(values, n, saved);
        }
        saved += n;
    });
    return equal;
}

void DelayLineRunner::restore_state(size_t lines, const int32_t* saved, int64_t position) {
    position_ = position;
    for_each_state(lines, [&](int32_t* values, int64_t n) {
        if (values != nullptr) std::copy_n(saved, n, values);
        saved += n;
    });
}

void DelayLineRunner::advance(const int32_t* master, const int32_t* reverb_in, int32_t* reverb_out,
                              int64_t frames) {
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min(kBlockFrames, frames - done);
        run_block(master + 2 * done, reverb_in != nullptr ? reverb_in + 2 * done : nullptr,
                  reverb_out + 2 * done, n);
        done += n;
    }
}

void DelayLineRunner::run_block(const int32_t* master, const int32_t* reverb_in, int32_t* reverb_out,
                                int64_t n) {
    const int64_t t0 = position_;
    int32_t* m[2] = {master_[0].get(), master_[1].get()};
    int32_t* s[2] = {stage_[0].get(), stage_[1].get()};
    deinterleave(master, m[0], m[1], n);
    if (reverb_in != nullptr) {
        deinterleave(reverb_in, s[0], s[1], n);
    } else {
        std::fill_n(s[0], n, 0);
        std::fill_n(s[1], n, 0);
    }

    for (Line& line : lines_) {
        with_line_kinds(line, [&](auto type, auto gain) {
            constexpr int Type = decltype(type)::value;
            if (line.delay == 0) {
                for (int c = 0; c < 2; ++c)
                    if (line.on[c]) self_feed<Type>(m[c], s[c], n, gain);
            } else if (line.delay == 1) {
                const int64_t first = t0 < 1 ? 1 : 0;
                if (line.on[0] && line.on[1]) {
                    one_frame_both<Type>(m[0], m[1], s[0], s[1], n, first, line.carry, gain);
                } else {
                    for (int c = 0; c < 2; ++c)
                        if (line.on[c]) one_frame<Type>(m[c], s[c], n, first, line.carry[c], gain);
                }
            } else {
                for (int c = 0; c < 2; ++c)
                    if (line.on[c])
                        delayed<Type>(m[c], s[c], n, t0, line.delay, line.ring[c], line.mask, gain);
            }
        });
    }

    interleave(s[0], s[1], reverb_out, n);
    position_ = t0 + n;
    if (observer_ != nullptr) observer_->block_done(t0, master, reverb_out, n);
}

}  // namespace mixcore
