// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Pasting one note into the master loop: gain law, constant-power pan law and pitch
// resampling by linear interpolation.
//
// Removal pastes the same copies with the volume negated. Both gains then change sign and
// nothing else does: IEEE products are symmetric in sign and truncation toward zero is
// too, so every value added by the removal is exactly the negation of the value added
// before and the loop returns to its former contents bit for bit.
#include <algorithm>
#include <cmath>

#include "EngineState.h"
#include "PasteGains.h"
#include "SinglePrecision.h"

using mixcore::engine;
using mixcore::PanGains;
using mixcore::to_single;

namespace mixcore {

PanGains paste_gains(float volume, float pan, int16_t channels) {
    const double loudness = double(paste_loudness(volume, engine().volume_multiple));

    const double angle = -double(pan) * 0.78539816;
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    PanGains g;
    g.left = to_single((sine + cosine) * 0.70710678 * loudness * double(channels) * 0.5);
    g.right = to_single((cosine - sine) * 0.70710678 * loudness * double(channels) * 0.5);
    if (volume < 0) {
        g.left = -g.left;
        g.right = -g.right;
    }
    return g;
}

}  // namespace mixcore

namespace {

// A gain below this keeps every product of a 16-bit value (or an interpolation between
// two of them) inside the int32 range, so the plain conversion is exact truncation.
constexpr double kPlainGainLimit = 65535.0;

bool gains_are_plain(const PanGains& g) {
    return std::fabs(g.left) < kPlainGainLimit && std::fabs(g.right) < kPlainGainLimit;
}

struct PlainTruncate {
    static int32_t apply(double x) { return int32_t(x); }
};

// For absurd gains only: truncation that stays defined, clamped symmetrically so that a
// negated paste still cancels; NaN adds nothing.
struct ClampedTruncate {
    static int32_t apply(double x) {
        if (!(x == x)) return 0;
        return int32_t(std::clamp(x, -2147483647.0, 2147483647.0));
    }
};

// The master buffer holds plain int32 sums; additions wrap rather than saturate, which
// keeps removal exact even in the impossible case of an overflow.
inline void add_to(int32_t& entry, int32_t value) {
    entry = int32_t(uint32_t(entry) + uint32_t(value));
}

template <typename Truncate>
void paste_plain(int32_t* master, int64_t offset, const int16_t* samples, int64_t first,
                 int64_t n, bool stereo, PanGains g) {
    int32_t* out = master + (offset + 2 * first);
    samples += (stereo ? 2 : 1) * first;
    n -= first;
    if (stereo) {
        for (int64_t i = 0; i < n; ++i) {
            add_to(out[2 * i], Truncate::apply(double(samples[2 * i]) * g.left));
            add_to(out[2 * i + 1], Truncate::apply(double(samples[2 * i + 1]) * g.right));
        }
    } else {
        for (int64_t i = 0; i < n; ++i) {
            const double s = double(samples[i]);
            add_to(out[2 * i], Truncate::apply(s * g.left));
            add_to(out[2 * i + 1], Truncate::apply(s * g.right));
        }
    }
}

// Source frame `frame` of one channel; frames just past the sample's end read as silence.
inline double source_value(const int16_t* samples, int64_t frame, int64_t frames, int stride,
                           int channel) {
    return frame < frames ? double(samples[frame * stride + channel]) : 0.0;
}

// Output frames first .. n - 1 of a pitched paste; acc is the read position of frame
// `first` and is carried on, so that a paste split at the loop's end reads on unchanged.
template <typename Truncate>
void paste_pitched(int32_t* master, int64_t offset, const int16_t* samples,
                   int64_t source_frames, int64_t first, int64_t n, bool stereo, double pitch,
                   PanGains g, double& acc) {
    const int stride = stereo ? 2 : 1;
    for (int64_t i = first; i < n; ++i, acc += pitch) {
        const int64_t k = int64_t(acc);  // acc >= 0, so this is also floor(acc)
        const double f = acc - double(k);
        const double keep = 1.0 - f;
        double left, right;
        if (k + 1 < source_frames) {
            const int16_t* s = samples + k * stride;
            left = double(s[0]) * keep + double(s[stride]) * f;
            right = stereo ? double(s[1]) * keep + double(s[stride + 1]) * f : left;
        } else {
            left = source_value(samples, k, source_frames, stride, 0) * keep +
                   source_value(samples, k + 1, source_frames, stride, 0) * f;
            right = stereo ? source_value(samples, k, source_frames, stride, 1) * keep +
                                 source_value(samples, k + 1, source_frames, stride, 1) * f
                           : left;
        }
        add_to(master[offset + 2 * i], Truncate::apply(left * g.left));
        add_to(master[offset + 2 * i + 1], Truncate::apply(right * g.right));
    }
}

// Output frames of a paste at the sample's own pitch, before the loop end cuts it.
int64_t plain_frames(int32_t count, int64_t room, bool stereo) {
    if (stereo) return std::min<int64_t>(count, room) / 2;
    return 2 * int64_t(count) > room ? room / 2 : count;
}

int64_t pitched_frames(int32_t count, int64_t room, bool stereo, double pitch) {
    if (!(pitch > 0.0)) return 0;  // a pitch of zero, below zero or NaN plays nothing
    const double wanted = stereo ? double(count) / (2.0 * pitch) : double(count) / pitch;
    if (!(wanted >= 1.0)) return 0;
    if (wanted >= double(room / 2)) return room / 2;
    return int64_t(wanted);
}

// A seamless paste has no room limit but the int32 range of a note's length.
constexpr int64_t kUnlimitedRoom = 2 * int64_t(INT32_MAX);

// Source frames to output frames of a paste, and the gains, for both paste modes.
struct PasteJob {
    const int16_t* samples;
    bool stereo;
    bool plain_gains;
    PanGains g;
    float pitch;
    int64_t source_frames;

    // Output frames first .. n - 1 of the note go to master[offset + 2 i]; acc as above.
    void run(int32_t* master, int64_t offset, int64_t first, int64_t n, double& acc) const {
        if (pitch == 1.0f) {
            if (plain_gains) paste_plain<PlainTruncate>(master, offset, samples, first, n, stereo, g);
            else paste_plain<ClampedTruncate>(master, offset, samples, first, n, stereo, g);
        } else if (plain_gains) {
            paste_pitched<PlainTruncate>(master, offset, samples, source_frames, first, n, stereo, pitch, g, acc);
        } else {
            paste_pitched<ClampedTruncate>(master, offset, samples, source_frames, first, n, stereo, pitch, g,
                                           acc);
        }
    }

    int64_t frames(int32_t count, int64_t room) const {
        return pitch == 1.0f ? plain_frames(count, room, stereo) : pitched_frames(count, room, stereo, pitch);
    }
};

// The loop as written: frames past the loop's end, and before frame 0, are dropped.
void paste_cut(const PasteJob& job, int32_t count, int32_t position) {
    auto& e = engine();
    const int64_t room = int64_t(e.loop_length) - 2 * int64_t(position);
    if (room <= 0) return;
    const int64_t first = position < 0 ? -int64_t(position) : 0;
    const int64_t n = job.frames(count, room);
    if (first >= n) return;
    // The read position is accumulated frame by frame, as the note's sound is defined by
    // that sum, including over frames that fall before the loop start and are dropped.
    double acc = 0;
    if (job.pitch != 1.0f)
        for (int64_t i = 0; i < first; ++i) acc += double(job.pitch);
    job.run(e.master_buffer.get(), 2 * int64_t(position), first, n, acc);
    e.master_changes.add(int64_t(position) + first, int64_t(position) + n);
}

// The loop as a circle: the note's frames run on from its position round the loop's end
// to its start, as many turns as the sound lasts. Each turn is one ordinary paste of a
// stretch of the note, so a note that ends inside the loop costs what it did, and removal
// still cancels entry by entry (the int32 sums wrap and commute).
void paste_wrapped(const PasteJob& job, int32_t count, int32_t position) {
    auto& e = engine();
    const int64_t loop_frames = e.loop_length / 2;
    const int64_t n = job.frames(count, kUnlimitedRoom);
    int64_t at = int64_t(position) % loop_frames;  // the loop frame of note frame 0
    if (at < 0) at += loop_frames;
    double acc = 0;
    for (int64_t first = 0; first < n;) {
        const int64_t end = std::min(n, first + (loop_frames - at));
        job.run(e.master_buffer.get(), 2 * (at - first), first, end, acc);
        e.master_changes.add(at, at + (end - first));
        first = end;
        at = 0;
    }
}

}  // namespace

extern "C" {

float paste_loudness(float volume, float volume_multiple) {
    const double multiple = double(volume_multiple);
    // Volumes act in whole steps of 1/volume_multiple; the curve is exponential, with
    // 0.5819767068693248 = 1/(e - 1) so that a full volume gives volume_multiple.
    const double steps = std::trunc(std::fabs(double(volume)));
    return to_single(multiple * (std::exp(steps / multiple) - 1.0) * 0.5819767068693248);
}

int32_t paste_buffer(const int16_t* samples, int32_t count, int32_t position, int16_t channels,
                     float volume, float pan, float pitch) {
    auto& e = engine();
    e.peak_stale = true;
    e.turns_master_stale = true;
    if (samples == nullptr || count <= 0 || !e.master_buffer) return 0;

    const bool stereo = channels == 2;
    const PanGains g = mixcore::paste_gains(volume, pan, channels);
    const PasteJob job{samples, stereo, gains_are_plain(g), g, pitch, stereo ? count / 2 : count};
    if (e.seamless) paste_wrapped(job, count, position);
    else paste_cut(job, count, position);
    return 0;
}

}  // extern "C"
