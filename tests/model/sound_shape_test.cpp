// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "ShapedSample.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

using test::masterLoop;
using Layer = test::LayerFixture;

double energy(const std::vector<int16_t>& v, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < v.size(); ++i) sum += double(v[i]) * double(v[i]);
    return sum;
}

// Energy of the first differences against the energy of the values: the share of fast
// changes (high frequencies) in the sound.
double brightness(const std::vector<int16_t>& v) {
    double diff = 0;
    for (size_t i = 1; i < v.size(); ++i) diff += std::pow(double(v[i]) - double(v[i - 1]), 2);
    return diff / energy(v, 0, v.size());
}

double crestRatio(const std::vector<int16_t>& v) {
    int peak = 0;
    for (int16_t x : v) peak = std::max(peak, std::abs(int(x)));
    return std::sqrt(energy(v, 0, v.size()) / double(v.size())) / peak;
}

// A decaying tone whose loudest value is exactly 90 % of full scale, so that the write-back
// leaves unfaded values as they are.
std::vector<int16_t> decayingTone(int frames) {
    std::vector<int16_t> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[size_t(i)] = int16_t(20000.0 * std::exp(-i / 1500.0) * std::sin(i * 0.05));
    v[10] = 29491;
    return v;
}

TEST(ShapedSample, PlainShapeKeepsTheSampleAndEveryDefaultFieldIsPlain) {
    const std::vector<int16_t> tone = decayingTone(2000);
    EXPECT_EQ(shapeSample(tone, 1, SoundShape{}), tone);
    // Out-of-range values of a document clamp; values that clamp to the defaults are plain.
    EXPECT_TRUE((SoundShape{300, -4, -1, -100}.Clamped().IsPlain()));
    EXPECT_EQ((SoundShape{0, 101, 50, 7}.Clamped()), (SoundShape{5, 100, 50, 7}));
}

TEST(ShapedSample, LengthKeepsItsShareAndFadesTheEndAlongARaisedCosine) {
    const std::vector<int16_t> tone = decayingTone(4000);
    struct Case {
        int16_t length;
        size_t kept;
        int fade;
    } cases[] = {{50, 2000, 400}, {5, 200, 200}, {30, 1200, 240}, {99, 3960, 792}};
    for (const Case& c : cases) {
        const std::vector<int16_t> shaped = shapeSample(tone, 1, SoundShape{c.length, 0, 0, 0});
        ASSERT_EQ(shaped.size(), c.kept) << c.length;
        EXPECT_EQ(fadeFrames(int32_t(c.kept)), c.fade) << c.length;
        EXPECT_EQ(shaped.back(), 0) << c.length;
        // The kept part faded, then brought back to 90 % of full scale by the write-back.
        std::vector<double> faded(c.kept);
        double peak = 0;
        for (size_t j = 0; j < c.kept; ++j) {
            const int i = int(c.kept - 1 - j);  // frames before the end
            const double w = i < c.fade ? 0.5 - 0.5 * std::cos(M_PI * i / c.fade) : 1.0;
            faded[j] = tone[j] * w;
            peak = std::max(peak, std::abs(faded[j]));
        }
        for (size_t j = 0; j < c.kept; ++j)
            ASSERT_NEAR(shaped[j], faded[j] * 29491.2 / peak, 0.51) << c.length << " frame " << j;
    }
    // Stereo keeps frames, not values.
    std::vector<int16_t> stereo(8000, 1000);
    EXPECT_EQ(shapeSample(stereo, 2, SoundShape{50, 0, 0, 0}).size(), 4000u);
}

TEST(ShapedSample, DistortionRaisesTheLoudnessAgainstThePeak) {
    const std::vector<int16_t> tone = decayingTone(6000);
    double previous = crestRatio(tone);
    for (int16_t amount : {10, 25, 50, 100}) {
        const double ratio = crestRatio(shapeSample(tone, 1, SoundShape{100, amount, 0, 0}));
        EXPECT_GT(ratio, previous * 1.02) << amount;
        previous = ratio;
    }
}

TEST(ShapedSample, NoiseReductionDarkensStepByStep) {
    const std::vector<int16_t> noise = test::noiseValues(8000, 5);
    const double raw = brightness(noise);
    double previous = raw;
    for (int16_t amount : {1, 10, 25, 50, 75, 100}) {
        const std::vector<int16_t> shaped = shapeSample(noise, 1, SoundShape{100, 0, 0, amount});
        ASSERT_EQ(shaped.size(), noise.size());
        const double now = brightness(shaped);
        EXPECT_LT(now, previous) << amount;
        previous = now;
    }
    EXPECT_LT(previous, raw / 50) << "at 100 little but the low end is left";
}

// Smoothing filters the very first frames too: a sound that starts far above zero gives
// no raw frame that would stand out as a click and become the peak.
TEST(ShapedSample, SmoothingFiltersASoundThatStartsAboveZeroFromItsFirstFrame) {
    std::vector<int16_t> noise = test::noiseValues(8000, 3);
    for (int i = 0; i < 3; ++i) noise[size_t(i)] = 30000;
    for (int16_t amount : {50, 100}) {
        const std::vector<int16_t> shaped = shapeSample(noise, 1, SoundShape{100, 0, 0, amount});
        ASSERT_EQ(shaped.size(), noise.size());
        int largestStep = 0;
        for (size_t i = 1; i < shaped.size(); ++i)
            largestStep = std::max(largestStep, std::abs(int(shaped[i]) - int(shaped[i - 1])));
        EXPECT_LT(std::abs(int(shaped[0])), 29491 / 4) << amount << ": the first frame is filtered";
        if (amount == 100) {
            EXPECT_LT(largestStep, 29491 / 4) << "no one-frame click";
        }
    }
}

// The fade adds no click where it starts: on a low, steady tone (a kick's body) the fast
// changes (second differences) around the fade's start stay at the tone's own.
TEST(ShapedSample, LengthFadeStartsWithoutABurst) {
    std::vector<int16_t> tone(20000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(29491.0 * std::sin(2 * M_PI * 55.0 * double(i) / 44100.0));
    auto curvature = [](const std::vector<int16_t>& v, size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from + 1; i + 1 < to; ++i) sum += std::pow(double(v[i + 1]) - 2.0 * v[i] + v[i - 1], 2);
        return sum;
    };
    for (int16_t length : {5, 10, 30}) {
        const std::vector<int16_t> shaped = shapeSample(tone, 1, SoundShape{length, 0, 0, 0});
        const size_t kept = shaped.size();
        const size_t start = kept - size_t(fadeFrames(int32_t(kept)));
        const size_t from = start > 40 ? start - 40 : 1, to = std::min(kept, start + 40);
        EXPECT_LT(curvature(shaped, from, to), 1.05 * curvature(tone, from, to) + 100.0) << length;
    }
}

// The chorus: each channel hears the taps about 11 and 17 ms after the onset; a mono sound comes
// out as two channels that differ (width) and sum to the dry sound.
TEST(ShapedSample, ChorusWidensAMonoSoundAndKeepsItsMonoSum) {
    std::vector<int16_t> burst(1500, 0);
    const std::vector<int16_t> noise = test::noiseValues(40, 9);
    std::copy(noise.begin(), noise.end(), burst.begin());
    auto channel = [](const std::vector<int16_t>& v, int ch) {
        std::vector<int16_t> out;
        for (size_t i = size_t(ch); i < v.size(); i += 2) out.push_back(v[i]);
        return out;
    };
    EXPECT_EQ(shapedChannels(1, SoundShape{100, 0, 0, 0}), 1);
    EXPECT_EQ(shapedChannels(1, SoundShape{100, 0, 20, 0}), 2);
    for (int16_t amount : {20, 100}) {
        const std::vector<int16_t> shaped = shapeSample(burst, 1, SoundShape{100, 0, amount, 0});
        ASSERT_EQ(shaped.size(), 2 * burst.size());
        for (int ch = 0; ch < 2; ++ch) {
            const std::vector<int16_t> one = channel(shaped, ch);
            EXPECT_EQ(energy(one, 40, 485), 0) << amount << ": nothing before 11 ms";
            EXPECT_GT(energy(one, 485, 530), 0) << amount;
            EXPECT_EQ(energy(one, 530, 740), 0) << amount;
            EXPECT_GT(energy(one, 740, 795), 0) << amount;
            EXPECT_EQ(energy(one, 795, 1500), 0) << amount;
        }
    }

    const std::vector<int16_t> dry = test::noiseValues(20000, 4);
    double previousWidth = 0;
    for (int16_t amount : {20, 60, 100}) {
        const std::vector<int16_t> shaped = shapeSample(dry, 1, SoundShape{100, 0, amount, 0});
        ASSERT_EQ(shaped.size(), 2 * dry.size());
        double ll = 0, rr = 0, lr = 0, sd = 0, ss = 0, dd = 0;
        for (size_t i = 0; i < dry.size(); ++i) {
            const double l = shaped[2 * i], r = shaped[2 * i + 1], sum = (l + r) / 2, d = dry[i];
            ll += l * l, rr += r * r, lr += l * r, sd += sum * d, ss += sum * sum, dd += d * d;
        }
        const double correlation = lr / std::sqrt(ll * rr);
        const double width = 1.0 - correlation;
        EXPECT_GT(width, previousWidth) << amount;
        previousWidth = width;
        EXPECT_GT(sd / std::sqrt(ss * dd), 0.9999) << amount << ": the mono sum is the dry sound";
        if (amount == 100) {
            EXPECT_LT(correlation, 0.7);
        }
    }
}

TEST_F(Layer, ShapingAMixedLayerRemixesItAsIfItHadBeenShapedFromTheStart) {
    track.AddNoteByPos(1, 2, 1, 0.8f, 0.3f, 1.0f, true, false, false, false, 0);
    track.AddNoteByPos(2, 4, 3, 0.6f, -0.5f, 1.5f, false, false, true, false, 0);
    const std::vector<int32_t> plain = masterLoop();
    const SoundShape shape{40, 30, 50, 60};

    track.setShape(shape);
    EXPECT_EQ(track.Shape(), shape);
    EXPECT_EQ(track.ShapedData(), shapeSample(track.SampleData(), 1, shape));
    const std::vector<int32_t> shaped = masterLoop();
    EXPECT_NE(shaped, plain);

    // The same layer shaped before its notes were added gives the same loop.
    clsSongStructure fresh;
    fresh.SetStructure(2, 4, 4, 120);
    clsTrack again;
    again.setSongStructure(&fresh);
    again.setWaveResources(&resources);
    again.setShape(shape);
    ASSERT_TRUE(again.LoadTrackWave("KICK3", true));
    again.AddNoteByPos(1, 2, 1, 0.8f, 0.3f, 1.0f, true, false, false, false, 0);
    again.AddNoteByPos(2, 4, 3, 0.6f, -0.5f, 1.5f, false, false, true, false, 0);
    EXPECT_EQ(masterLoop(), shaped);
}

TEST_F(Layer, BackToTheDefaultsRestoresTheLoopExactly) {
    track.AddNoteByPos(1, 1, 1, 0.9f, 0.0f, 1.0f, true, false, true, false, 0);
    // A proposal the review has muted stays out of the loop through a change of shape.
    track.AddNoteByPos(2, 3, 2, 0.7f, 0.4f, 1.0f, false, true, false, false, 0);
    track.RemoveAllMutants(false);
    const std::vector<int32_t> plain = masterLoop();
    for (auto change : {&clsTrack::setLength, &clsTrack::setDistortion, &clsTrack::setChorus,
                        &clsTrack::setNoiseReduction}) {
        (track.*change)(int16_t(20));
        EXPECT_NE(masterLoop(), plain);
        track.setShape(SoundShape{});
        EXPECT_EQ(masterLoop(), plain);
        EXPECT_EQ(track.ShapedData(), track.SampleData());
    }
    EXPECT_FALSE(track.MutantNote()->IsApplied());
}

TEST_F(Layer, AMutedLayerIsShapedWithoutTouchingTheLoop) {
    track.AddNoteByPos(1, 1, 1, 0.9f, 0.0f, 1.0f, true, false, true, false, 0);
    track.setIsAdded(false);
    const std::vector<int32_t> silent = masterLoop();
    track.setDistortion(60);
    EXPECT_EQ(masterLoop(), silent);
    track.setIsAdded(true);
    const std::vector<int32_t> shaped = masterLoop();
    track.setIsAdded(false);
    track.setDistortion(0);
    track.setIsAdded(true);
    EXPECT_NE(masterLoop(), shaped);
}

TEST_F(Layer, ANewSampleIsShapedAsTheLayerIs) {
    track.setShape(SoundShape{60, 0, 0, 40});
    ASSERT_TRUE(track.LoadTrackWave("SNARE1", true));
    EXPECT_EQ(track.ShapedCount(), keptFrames(1200, 60) * 2);
    EXPECT_EQ(track.ShapedData(), shapeSample(track.SampleData(), 2, track.Shape()));
    EXPECT_EQ(track.PreviewData().size(), size_t(track.ShapedCount()));
}

}  // namespace
}  // namespace tabulon
