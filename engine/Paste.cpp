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

template <typename Truncate>
void paste_pitched(int32_t* master, int64_t offset, const int16_t* samples,
                   int64_t source_frames, int64_t first, int64_t n, bool stereo, double pitch,
                   PanGains g) {
    const int stride = stereo ? 2 : 1;
    // The read position is accumulated frame by frame, as the note's sound is defined by
    // that sum, including over frames that fall before the loop start and are dropped.
    double acc = 0;
    for (int64_t i = 0; i < first; ++i) acc += pitch;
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
    if (samples == nullptr || count <= 0 || !e.master_buffer) return 0;

    // Entries from the note's start to the loop end; nothing wraps round to the loop
    // start. Frames before frame 0 (a negative position) are dropped the same way.
    const int64_t room = int64_t(e.loop_length) - 2 * int64_t(position);
    if (room <= 0) return 0;
    const bool stereo = channels == 2;
    const int64_t first = position < 0 ? -int64_t(position) : 0;
    // master[offset + 2 i] is the left entry of the note's output frame i (i >= first).
    int32_t* const master = e.master_buffer.get();
    const int64_t offset = 2 * int64_t(position);

    const PanGains g = mixcore::paste_gains(volume, pan, channels);
    const bool plain = gains_are_plain(g);
    if (pitch == 1.0f) {
        const int64_t n = plain_frames(count, room, stereo);
        if (first >= n) return 0;
        if (plain) paste_plain<PlainTruncate>(master, offset, samples, first, n, stereo, g);
        else paste_plain<ClampedTruncate>(master, offset, samples, first, n, stereo, g);
    } else {
        const double p = double(pitch);
        const int64_t n = pitched_frames(count, room, stereo, p);
        const int64_t source_frames = stereo ? count / 2 : count;
        if (first >= n) return 0;
        if (plain)
            paste_pitched<PlainTruncate>(master, offset, samples, source_frames, first, n, stereo, p, g);
        else
            paste_pitched<ClampedTruncate>(master, offset, samples, source_frames, first, n, stereo, p,
                                           g);
    }
    return 0;
}

}  // extern "C"
