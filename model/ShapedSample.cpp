#include "ShapedSample.h"

#include <algorithm>

#include "Numerics.h"
#include "SinglePrecision.h"
#include "mixcore.h"

namespace tabulon {

using mixcore::to_single;

float distortionExponent(int16_t distortion) {
    return to_single(1.0 + double(distortion) / kDistortionDivisor);
}

SmoothingCoefficients smoothingCoefficients(int16_t noiseReduction) {
    const double open = 1.0 - double(noiseReduction) / 100.0;
    const float pole = to_single(kSmoothingMaxPole * (1.0 - open * open));
    return {to_single(1.0 - double(pole)), pole, 0.0f};
}

std::array<ChorusTap, 2> chorusTaps(int16_t chorus) {
    const double amount = double(chorus) / 100.0;
    std::array<ChorusTap, 2> taps{};
    for (size_t i = 0; i < taps.size(); ++i) {
        const ChorusVoice& voice = kChorusVoices[i];
        taps[i] = {voice.delay, to_single(kChorusMaxGain * amount), voice.rate, to_single(kChorusMaxDepth * amount),
                   voice.phase};
    }
    return taps;
}

int32_t keptFrames(int32_t frames, int16_t length) {
    if (frames <= 0) return 0;
    return std::clamp(roundHalfEven(double(frames) * double(length) / 100.0), 1, frames);
}

int32_t fadeFrames(int32_t kept) {
    return std::min(kept, std::max(roundHalfEven(double(kept) / kFadeDivisor), kMinFadeFrames));
}

std::vector<int16_t> shapeSample(const std::vector<int16_t>& values, int16_t channels, const SoundShape& requested) {
    const SoundShape shape = requested.Clamped();
    if (shape.IsPlain() || (channels != 1 && channels != 2)) return values;
    const int32_t frames = int32_t(values.size() / size_t(channels));
    // Every effect reads only what comes before (the smoothing is recursive, the chorus adds
    // delayed dry sound), so the session holds only the part that is kept.
    const int32_t kept = keptFrames(frames, shape.Length);
    const int32_t count = kept * channels;
    std::vector<int16_t> shaped(size_t(count), 0);
    if (count == 0) return shaped;

    buffer_to_session(values.data(), count, channels);
    if (shape.Distortion > 0) session_distort(distortionExponent(shape.Distortion));
    if (shape.NoiseReduction > 0) {
        const SmoothingCoefficients k = smoothingCoefficients(shape.NoiseReduction);
        for (int pass = 0; pass < kSmoothingPasses; ++pass) filter_session(k.a, k.b, k.c);
    }
    if (shape.Chorus > 0)
        for (const ChorusTap& tap : chorusTaps(shape.Chorus))
            session_delay(values.data(), tap.delay, tap.gain, tap.rate, tap.depth, tap.phase);
    if (shape.Length < SoundShape::kMaxLength) session_tail_fade(fadeFrames(kept));
    session_dump(shaped.data());
    return shaped;
}

}  // namespace tabulon
