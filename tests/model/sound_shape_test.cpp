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

TEST(ShapedSample, LengthKeepsItsShareAndFadesTheEndQuadratically) {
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
            const double w = i < c.fade ? std::pow(double(i) / c.fade, 2) : 1.0;
            faded[j] = std::trunc(tone[j] * w);
            peak = std::max(peak, std::abs(faded[j]));
        }
        for (size_t j = 0; j < c.kept; ++j)
            ASSERT_NEAR(shaped[j], faded[j] * 29491.0 / peak, 1.5) << c.length << " frame " << j;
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

TEST(ShapedSample, ChorusEchoesTheOnsetElevenAndSeventeenMillisecondsLater) {
    // A short burst, then silence.
    std::vector<int16_t> burst(1500, 0);
    const std::vector<int16_t> noise = test::noiseValues(40, 9);
    std::copy(noise.begin(), noise.end(), burst.begin());
    EXPECT_EQ(energy(shapeSample(burst, 1, SoundShape{100, 0, 0, 0}), 40, 1500), 0);

    for (int16_t amount : {20, 100}) {
        const std::vector<int16_t> shaped = shapeSample(burst, 1, SoundShape{100, 0, amount, 0});
        ASSERT_EQ(shaped.size(), burst.size());
        EXPECT_EQ(energy(shaped, 40, 485), 0) << amount << ": nothing before 11 ms";
        EXPECT_GT(energy(shaped, 485, 530), 0) << amount;
        EXPECT_EQ(energy(shaped, 530, 750), 0) << amount;
        EXPECT_GT(energy(shaped, 750, 795), 0) << amount;
        EXPECT_EQ(energy(shaped, 795, 1500), 0) << amount;
    }
    // The echoes grow with the value, against the dry burst.
    auto echoShare = [&](int16_t amount) {
        const std::vector<int16_t> shaped = shapeSample(burst, 1, SoundShape{100, 0, amount, 0});
        return energy(shaped, 485, 795) / energy(shaped, 0, 40);
    };
    EXPECT_LT(echoShare(20), echoShare(60));
    EXPECT_LT(echoShare(60), echoShare(100));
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
