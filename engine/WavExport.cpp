// Rendering one pass of the loop, with its reverb and scaled like playback, into a WAV
// file image: CD quality (2 channels, 44100 Hz, 16 bits) or low quality (1 channel,
// 22050 Hz, 8 bits). The last 441 output frames fade out linearly.
#include <cstring>

#include "EngineState.h"
#include "WavHeader.h"

using mixcore::engine;

namespace {

constexpr int64_t kTailFrames = 441;

// Sizes of the image for one format and the current loop. Formats the renderer cannot
// write (channels or bytes per sample other than 1 or 2, a rate outside 1..44100, or an
// image larger than an int32 counts) get a header with no frames.
struct ExportPlan {
    bool usable = false;
    int32_t step = 1;          // every step-th loop frame is written
    int64_t frames = 0;        // output frames
    int64_t data_size = 0;     // bytes of sample data that are written
    int64_t image_size = 44;   // bytes the caller provides

    static ExportPlan of(int16_t channels, int32_t rate, int16_t bytes) {
        ExportPlan p;
        if ((channels != 1 && channels != 2) || (bytes != 1 && bytes != 2) || rate < 1 ||
            rate > 44100)
            return p;
        const int64_t entries = engine().loop_length;
        p.step = 44100 / rate;
        const int64_t channel_values = channels == 2 ? entries : entries / 2;
        const int64_t image_size = (channel_values / p.step) * bytes + 44;
        if (image_size > INT32_MAX) return p;
        p.usable = true;
        p.image_size = image_size;
        p.frames = entries / (2 * int64_t(p.step));
        // Equal to image_size - 44 for both formats the program offers; for two channels
        // at a lower rate and an odd frame count the image has room to spare, and the
        // header counts only what is written.
        p.data_size = p.frames * channels * bytes;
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
    mixcore::write_u32le(image + 4, uint32_t(plan.data_size + 36));
}

// Truncation toward zero that stays defined for any value (NaN gives 0).
inline int64_t trunc_to_int(long double x) {
    if (!(x > -4.0e18L && x < 4.0e18L)) return x == x ? (x > 0 ? INT64_MAX : INT64_MIN) : 0;
    return int64_t(x);
}

// Writes one value: 16-bit values as their low 16 bits, 8-bit values as their low 8 bits.
inline uint8_t* put(uint8_t* out, int64_t value, int16_t bytes) {
    if (bytes == 2) {
        mixcore::write_u16le(out, uint16_t(value));
        return out + 2;
    }
    *out = uint8_t(value);
    return out + 1;
}

// Fade factor of tail frame k (k = 0 .. 440): (441 - k) x (1/441 as a float).
inline long double tail_factor(int64_t k) {
    constexpr float inverse_441 = 0.0022675737f;
    return (long double)(kTailFrames - k) * (long double)inverse_441;
}

// Every product and sum is formed in extended precision and truncated toward zero.
void render(uint8_t* out, int16_t channels, int16_t bytes, const ExportPlan& plan) {
    const auto& e = engine();
    const int32_t* master = e.master_buffer.get();
    const int32_t* reverb = e.reverb_buffer.get();
    if (master == nullptr || reverb == nullptr) return;

    const long double a = e.reverb_amp;
    const long double s = bytes == 2 ? (long double)e.output_scale
                                     : (long double)e.output_scale * 0.00390625L;
    const long double offset = bytes == 2 ? 0.0L : 128.0L;
    const int64_t tail_start = plan.frames - kTailFrames;

    for (int64_t j = 0; j < plan.frames; ++j) {
        const int64_t entry = 2 * j * plan.step;
        const bool in_tail = j >= tail_start;
        const long double f = in_tail ? tail_factor(j - tail_start) : 1.0L;
        if (channels == 2) {
            for (int c = 0; c < 2; ++c) {
                const long double x = (long double)master[entry + c] + (long double)reverb[entry + c] * a;
                const long double v = in_tail ? x * f * s + offset : x * s + offset;
                out = put(out, trunc_to_int(v), bytes);
            }
        } else {
            // The single channel is the average of left and right.
            const long double left = (long double)trunc_to_int(
                (long double)master[entry] + (long double)reverb[entry] * a);
            const long double sum = (long double)trunc_to_int(
                left + (long double)master[entry + 1] + (long double)reverb[entry + 1] * a);
            const long double half_s = s * 0.5L;
            int64_t v;
            if (!in_tail) v = trunc_to_int(sum * half_s + offset);
            else if (bytes == 2) v = trunc_to_int((long double)trunc_to_int(sum * half_s) * f);
            else v = trunc_to_int(sum * f * half_s + offset);
            out = put(out, v, bytes);
        }
    }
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
    if (plan.usable) render(image + mixcore::kWavHeaderBytes, channels, bytes_per_sample, plan);
}

}  // extern "C"
