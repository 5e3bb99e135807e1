// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Rendering one pass of the loop, with its reverb and scaled like playback, into a WAV
// file image: CD quality (2 channels, 44100 Hz, 16 bits) or low quality (1 channel,
// 22050 Hz, 8 bits). The last 441 output frames fade out linearly, unless the loop is
// seamless: then the export, looped, runs on into its start as playback does. Data of an
// odd size is followed by the RIFF pad byte, which the RIFF size counts and the data size
// does not.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "EngineState.h"
#include "ReverbTurns.h"
#include "WavHeader.h"

using mixcore::engine;

namespace {

constexpr int64_t kTailFrames = 441;
constexpr int kBlockValues = 512;  // values rendered together on the fast path

// Sizes of the image for one format and the current loop. Formats the renderer cannot
// write (channels or bytes per sample other than 1 or 2, a rate outside 1..44100, or an
// image larger than an int32 counts) get a header with no frames.
struct ExportPlan {
    bool usable = false;
    int32_t step = 1;          // every step-th loop frame is written
    int64_t frames = 0;        // output frames
    int64_t data_size = 0;     // bytes of sample data that are written
    int64_t pad = 0;           // 1 after data of an odd size: RIFF chunks are word-aligned
    int64_t image_size = 44;   // bytes the caller provides

    static ExportPlan of(int16_t channels, int32_t rate, int16_t bytes) {
        ExportPlan p;
        if ((channels != 1 && channels != 2) || (bytes != 1 && bytes != 2) || rate < 1 ||
            rate > 44100)
            return p;
        const int64_t entries = engine().loop_length;
        p.step = 44100 / rate;
        const int64_t channel_values = channels == 2 ? entries : entries / 2;
        const int64_t frames = entries / (2 * int64_t(p.step));
        // Equal to image_size - 44 - pad for both formats the program offers; for two
        // channels at a lower rate and an odd frame count the image has room to spare, and
        // the header counts only what is written.
        const int64_t data_size = frames * channels * bytes;
        // Only one byte a frame (8-bit mono) can give an odd size. The data size stays
        // true and the pad byte follows it.
        const int64_t pad = data_size % 2;
        const int64_t image_size = (channel_values / p.step) * bytes + 44 + pad;
        if (image_size > INT32_MAX) return p;
        p.usable = true;
        p.image_size = image_size;
        p.frames = frames;
        p.data_size = data_size;
        p.pad = pad;
        return p;
    }
};

void write_header(uint8_t* image, int16_t channels, int32_t rate, int16_t bytes,
                  const ExportPlan& plan) {
    stamp_wav_header(image);
    const int32_t block_align = int32_t(channels) * bytes;
    mixcore::write_u16le(image + 22, uint16_t(channels));
    mixcore::write_u32le(image + 24, uint32_t(rate));
    mixcore::write_u32le(image + 28, uint32_t(int64_t(rate) * block_align));
    mixcore::write_u16le(image + 32, uint16_t(block_align));
    mixcore::write_u16le(image + 34, uint16_t(8 * bytes));
    mixcore::write_u32le(image + 40, uint32_t(plan.data_size));
    mixcore::write_u32le(image + 4, uint32_t(plan.data_size + 36 + plan.pad));
    if (plan.pad != 0) image[mixcore::kWavHeaderBytes + plan.data_size] = 0;
}

// Truncation toward zero that stays defined for any value (NaN gives 0).
inline int64_t trunc_to_int(long double x) {
    if (!(x > -4.0e18L && x < 4.0e18L)) return x == x ? (x > 0 ? INT64_MAX : INT64_MIN) : 0;
    return int64_t(x);
}

// Writes one value: 16-bit values as their low 16 bits, 8-bit values as their low 8 bits.
template <int Bytes>
inline uint8_t* put(uint8_t* out, int64_t value) {
    if constexpr (Bytes == 2) {
        mixcore::write_u16le(out, uint16_t(value));
    } else {
        *out = uint8_t(value);
    }
    return out + Bytes;
}

// put<Bytes> for a block of kBlockValues values; 16-bit values go out as one copy on
// little-endian hosts.
template <int Bytes>
inline uint8_t* put_block(uint8_t* out, const int32_t* values) {
    if constexpr (Bytes == 2 && std::endian::native == std::endian::little) {
        int16_t narrow[kBlockValues];
        for (int i = 0; i < kBlockValues; ++i) narrow[i] = int16_t(values[i]);
        std::memcpy(out, narrow, sizeof narrow);
        return out + sizeof narrow;
    } else {
        for (int i = 0; i < kBlockValues; ++i) out = put<Bytes>(out, values[i]);
        return out;
    }
}

// A value held inside the range of its sample size (16-bit signed, 8-bit offset by 128).
template <int Bytes>
inline int64_t held(int64_t value) {
    constexpr int64_t low = Bytes == 2 ? -32768 : 0;
    constexpr int64_t high = Bytes == 2 ? 32767 : 255;
    return value < low ? low : (value > high ? high : value);
}

// What one render reads: the loop, its reverb and their weights, and the steady level's
// limiter gains (one a loop frame; null when none limits). The mix writes values as they
// come (its scale keeps them in range); a part at the mix's scale may go past full scale
// where other parts cancel it in the mix, and is held at full scale instead.
struct Source {
    const int32_t* master;
    const int32_t* reverb;
    float reverb_amp;
    float scale;
    bool clamp;
    const float* limiter;
    bool fade = true;  // false: no loop-end fade, for a pass that another one follows
};

// The limiter gains the last set_scale worked out for the loop, null when none limits.
const float* mix_limiter(const mixcore::EngineState& e) {
    if (e.limiter_gains.empty() || e.limiter_gains.size() != size_t(e.loop_length / 2)) return nullptr;
    return e.limiter_gains.data();
}

constexpr float kInverse441 = 0.0022675737f;  // the float nearest 1/441

// The exported values of one loop frame. Every product and sum is formed in extended
// precision (Real = long double) and truncated toward zero; the same formulas in double
// serve the fast path below, whose truncation reports values it cannot vouch for.
template <typename Real, typename Truncate, int Channels, int Bytes>
struct FrameMix {
    Real a, s, offset;

    // Fade factor of output frame k of the last 441 (k = 0 .. 440).
    static Real fade(int64_t k) { return Real(kTailFrames - k) * Real(kInverse441); }

    // g: the steady level limiter's gain of the frame; 1 (exact, changing nothing) without it.
    template <bool InTail>
    void values(const int32_t* m, const int32_t* r, Real f, Truncate& trunc, int64_t out[2], Real g = Real(1)) const {
        if constexpr (Channels == 2) {
            for (int c = 0; c < 2; ++c) {
                const Real x = Real(m[c]) + Real(r[c]) * a;
                out[c] = int64_t(trunc(InTail ? x * f * s * g + offset : x * s * g + offset));
            }
        } else {
            // The single channel is the average of left and right.
            const Real left = trunc(Real(m[0]) + Real(r[0]) * a);
            const Real sum = trunc(left + Real(m[1]) + Real(r[1]) * a);
            const Real half_s = s * Real(0.5);
            if constexpr (!InTail) out[0] = int64_t(trunc(sum * half_s * g + offset));
            else if constexpr (Bytes == 2) out[0] = int64_t(trunc(trunc(sum * half_s * g) * f));
            else out[0] = int64_t(trunc(sum * f * half_s * g + offset));
        }
    }
};

struct ExtendedTruncate {
    long double operator()(long double x) const { return (long double)trunc_to_int(x); }
};

// Truncation in double that notes when the value might truncate differently in extended
// precision: when trunc is not the same at x - tolerance and x + tolerance (an integer
// other than 0 lies near x), the frame is computed again in extended precision.
struct CheckedTruncate {
    double tolerance;
    bool doubtful = false;
    double operator()(double x) {
        const int64_t low = int64_t(x - tolerance);
        doubtful |= low != int64_t(x + tolerance);
        return double(low);
    }
};

// Two-channel values of consecutive loop entries, kBlockValues at a time, in a loop simple
// enough to run on vector instructions. Returns false when any value is in doubt (see
// CheckedTruncate); the caller then redoes the block. Values are held within +-2^30 so the
// int32 conversion stays defined; a held value sits on an integer and is therefore in doubt.
bool block_values(const int32_t* __restrict m, const int32_t* __restrict r,
                  int32_t* __restrict out, double a, double s, double offset, double tolerance) {
    constexpr double limit = 1073741824.0;
    int32_t doubtful = 0;
    for (int i = 0; i < kBlockValues; ++i) {
        const double v = (double(m[i]) + double(r[i]) * a) * s + offset;
        const double above = v < -limit ? -limit : v;
        const double held = above > limit ? limit : above;
        const int32_t low = int32_t(held - tolerance);
        out[i] = low;
        doubtful |= low ^ int32_t(held + tolerance);
    }
    return doubtful == 0;
}

// Exact rendering at close to the speed of a memory pass. Extended precision costs
// several times that, so each frame is computed in double first and again in extended
// precision only when one of its truncations is in doubt.
//
// Why the double result is the extended one elsewhere: with |master|, |reverb| <= 2^31,
// |amp| = A, scale s and fade factor at most 1.0000001, every intermediate value of a frame
// is below K = 2^32 (1 + A)(1 + 1.0000001 s) + 256. A value goes through at most five
// roundings since the last exact integer, each off by at most K 2^-53 in double (far less
// in extended), and later products by s and the fade factor keep an earlier error below
// K 2^-53 as well, so the two precisions differ by less than 6 K 2^-53, well inside the
// tolerance K 2^-48. When the double value is farther than that from every integer, both
// lie within one interval on which truncation is constant. Silent frames (no master value
// and no weighted reverb) are exactly the offset in both and skip the check.
template <int Channels, int Bytes>
class Renderer {
public:
    Renderer(const ExportPlan& plan, const Source& source) : plan_(plan) {
        master_ = source.master;
        reverb_ = source.reverb;
        clamp_ = source.clamp;
        fade_ = source.fade;
        const float amp = source.reverb_amp;
        const double s = Bytes == 2 ? double(source.scale) : double(source.scale) * 0.00390625;
        const double offset = Bytes == 2 ? 0.0 : 128.0;
        extended_ = {amp, s, offset};
        fast_ = {amp, s, offset};
        amp_is_zero_ = amp == 0.0f;
        const double k = 4294967296.0 * (1.0 + std::fabs(double(amp))) * (1.0 + 1.0000001 * s) + 256.0;
        tolerance_ = k * 0x1p-48;
        // With the steady level's limiter every frame takes the extended path, times its gain.
        limiter_ = source.limiter;
        fast_usable_ = std::isfinite(amp) && std::isfinite(s) && tolerance_ < 0.25 && limiter_ == nullptr;
    }

    void render(uint8_t* out) const {
        if (master_ == nullptr || reverb_ == nullptr) return;
        const int64_t tail_start =
            engine().seamless || !fade_ ? plan_.frames : std::max<int64_t>(0, plan_.frames - kTailFrames);
        int64_t j = 0;
        if constexpr (Channels == 2) {
            if (fast_usable_ && plan_.step == 1) out = contiguous_body(out, tail_start, j);
        }
        for (; j < tail_start; ++j) out = frame<false>(out, j, 0);
        for (j = tail_start; j < plan_.frames; ++j)
            out = frame<true>(out, j, plan_.frames - kTailFrames);
    }

private:
    template <bool InTail>
    uint8_t* frame(uint8_t* out, int64_t j, int64_t tail_origin) const {
        const int64_t entry = 2 * j * plan_.step;
        const int32_t* m = master_ + entry;
        const int32_t* r = reverb_ + entry;
        int64_t values[2] = {0, 0};
        if (!fast_usable_ || !fast_values<InTail>(m, r, j - tail_origin, values)) {
            ExtendedTruncate trunc;
            extended_.template values<InTail>(m, r, InTail ? extended_.fade(j - tail_origin) : 1.0L,
                                              trunc, values,
                                              limiter_ ? (long double)limiter_[j * plan_.step] : 1.0L);
        }
        if (clamp_) {
            values[0] = held<Bytes>(values[0]);
            values[1] = held<Bytes>(values[1]);
        }
        out = put<Bytes>(out, values[0]);
        if constexpr (Channels == 2) out = put<Bytes>(out, values[1]);
        return out;
    }

    template <bool InTail>
    bool fast_values(const int32_t* m, const int32_t* r, int64_t k, int64_t values[2]) const {
        if (silent(m[0], r[0]) && silent(m[1], r[1])) {
            values[0] = values[1] = int64_t(fast_.offset);
            return true;
        }
        CheckedTruncate trunc{tolerance_};
        fast_.template values<InTail>(m, r, InTail ? fast_.fade(k) : 1.0, trunc, values);
        return !trunc.doubtful;
    }

    // Two channels at the loop's own rate: the body's values are the loop entries in
    // order, rendered in blocks; a block with a value in doubt is redone frame by frame.
    // Advances j past the frames written.
    uint8_t* contiguous_body(uint8_t* out, int64_t end, int64_t& j) const {
        constexpr int64_t frames_per_block = kBlockValues / 2;
        int32_t values[kBlockValues];
        for (; j + frames_per_block <= end; j += frames_per_block) {
            if (block_values(master_ + 2 * j, reverb_ + 2 * j, values, fast_.a, fast_.s,
                             fast_.offset, tolerance_)) {
                if (clamp_)
                    for (int32_t& v : values) v = int32_t(held<Bytes>(v));
                out = put_block<Bytes>(out, values);
            } else {
                for (int64_t f = j; f < j + frames_per_block; ++f) out = frame<false>(out, f, 0);
            }
        }
        return out;
    }

    bool silent(int32_t m, int32_t r) const { return m == 0 && (r == 0 || amp_is_zero_); }

    const ExportPlan& plan_;
    const int32_t* master_ = nullptr;
    const int32_t* reverb_ = nullptr;
    FrameMix<long double, ExtendedTruncate, Channels, Bytes> extended_{};
    FrameMix<double, CheckedTruncate, Channels, Bytes> fast_{};
    double tolerance_ = 0;
    bool clamp_ = false;
    bool fade_ = true;
    bool amp_is_zero_ = false;
    bool fast_usable_ = false;
    const float* limiter_ = nullptr;
};

void render(uint8_t* data, int16_t channels, int16_t bytes, const ExportPlan& plan, const Source& source) {
    if (channels == 2 && bytes == 2) Renderer<2, 2>(plan, source).render(data);
    else if (channels == 2) Renderer<2, 1>(plan, source).render(data);
    else if (bytes == 2) Renderer<1, 2>(plan, source).render(data);
    else Renderer<1, 1>(plan, source).render(data);
}

}  // namespace

extern "C" {

void stamp_wav_header(uint8_t* image) {
    if (image == nullptr) return;
    std::memcpy(image, "RIFF", 4);
    std::memcpy(image + 8, "WAVE", 4);
    std::memcpy(image + 12, "fmt ", 4);
    mixcore::write_u32le(image + 16, 16);
    mixcore::write_u16le(image + 20, 1);
    std::memcpy(image + 36, "data", 4);
}

int32_t wavefile_output_size(int16_t channels, int32_t sample_rate, int16_t bytes_per_sample) {
    return int32_t(ExportPlan::of(channels, sample_rate, bytes_per_sample).image_size);
}

void master_to_wavefile(uint8_t* image, int16_t channels, int32_t sample_rate,
                        int16_t bytes_per_sample) {
    if (image == nullptr) return;
    const ExportPlan plan = ExportPlan::of(channels, sample_rate, bytes_per_sample);
    write_header(image, channels, sample_rate, bytes_per_sample, plan);
    set_scale();
    const auto& e = engine();
    const Source mix{e.master_buffer.get(), e.reverb_buffer.get(), e.reverb_amp, e.output_scale, false,
                     mix_limiter(e)};
    if (plan.usable) render(image + mixcore::kWavHeaderBytes, channels, bytes_per_sample, plan, mix);
}

void part_to_wavefile(uint8_t* image, int16_t channels, int32_t sample_rate, int16_t bytes_per_sample,
                      int32_t part, float scale) {
    if (image == nullptr) return;
    const ExportPlan plan = ExportPlan::of(channels, sample_rate, bytes_per_sample);
    write_header(image, channels, sample_rate, bytes_per_sample, plan);
    auto& e = engine();
    mixcore::settle_turns(e);
    if (!plan.usable || e.master_buffer == nullptr || e.reverb_buffer == nullptr) return;
    const bool fade = (part & MIXCORE_PART_NO_FADE) == 0;
    if ((part & ~MIXCORE_PART_NO_FADE) == MIXCORE_PART_REVERB) {
        // The reverb return over a silent loop, weighted as the mix weighs it.
        const mixcore::LargeArray<int32_t> silence =
            mixcore::large_zeroed<int32_t>(size_t(e.loop_length), mixcore::Pages::Ordinary);
        if (silence == nullptr) return;
        const Source reverb{silence.get(), e.reverb_buffer.get(), e.reverb_amp, scale, true, mix_limiter(e), fade};
        render(image + mixcore::kWavHeaderBytes, channels, bytes_per_sample, plan, reverb);
    } else {
        const Source dry{e.master_buffer.get(), e.reverb_buffer.get(), 0.0f, scale, true, mix_limiter(e), fade};
        render(image + mixcore::kWavHeaderBytes, channels, bytes_per_sample, plan, dry);
    }
}

}  // extern "C"
