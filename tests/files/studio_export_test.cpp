// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Studio formats of the export: headers and lengths of every rate, depth and number of
// passes; the engine's own values kept where the format allows; a resampled loop that
// joins without a step and keeps its level; the band-limited low quality.
#include <gtest/gtest.h>

#include <samplerate.h>

#include <cmath>
#include <numeric>

#include "ReverbPresets.h"
#include "SampleDocuments.h"
#include "StudioExport.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"
#include "clsReverbMonitor.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

// Channel values of a two-channel image as full-scale fractions.
std::vector<double> valuesOf(const std::vector<uint8_t>& image, int bits) {
    std::vector<double> out;
    const size_t bytes = size_t(bits / 8);
    for (size_t at = 44; at + bytes <= image.size(); at += bytes) {
        int32_t v = bits == 24 ? int32_t(uint32_t(image[at]) << 8 | uint32_t(image[at + 1]) << 16 | uint32_t(image[at + 2]) << 24) >> 8
                               : int16_t(u16(image, at));
        out.push_back(double(v) / (bits == 24 ? 8388608.0 : 32768.0));
    }
    return out;
}

double rms(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x * x;
    return std::sqrt(sum / double(v.size()));
}

class StudioExport : public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngineAsAtStartUp();
        set_seamless_loop(1);
        // A bright, hihat-like sound: decaying noise.
        std::vector<uint8_t> wave = makeWave(6000, 5);
        uint32_t seed = 12345;
        for (size_t at = 44, f = 0; at + 1 < wave.size(); at += 2, ++f) {
            seed = seed * 1664525u + 1013904223u;
            const double value = (double(seed >> 16) / 32768.0 - 1.0) * 20000.0 * std::exp(-3.0 * double(f) / 6000.0);
            const uint16_t v = uint16_t(int16_t(value));
            wave[at] = uint8_t(v);
            wave[at + 1] = uint8_t(v >> 8);
        }
        writeBytes(folder / "a.wav", wave);
        rhythm = std::make_unique<TestRhythm>(1, 4, 4, 120);
        clsTrack& layer = rhythm->addImported(folder / "a.wav");
        // The last note rings past the loop's end into its start.
        for (int16_t beat : {1, 2, 3, 4})
            layer.AddNoteByPos(1, beat, 4, 0.8f, beat % 2 ? -0.5f : 0.5f, 1.0f, false, false, false, false, 0);
        SelectReverb(reverb, false, 0);
        reverb.UpdateReverb(progress, rhythm->Song.UnitDelay());
        set_scale();
    }
    void TearDown() override { set_seamless_loop(0); }

    TempFolder folder;
    RecordingProgress progress;
    clsReverbMonitor reverb;
    std::unique_ptr<TestRhythm> rhythm;
};

TEST_F(StudioExport, HeadersAndLengthsOfEveryFormat) {
    const int64_t loopFrames = copy_master_buffer(nullptr, 0) / 2;
    ASSERT_EQ(loopFrames, 88200);  // two seconds
    struct Format {
        int32_t rate;
        int16_t bits, passes;
        int64_t framesPerPass;
    } formats[] = {{44100, 16, 2, 88200}, {44100, 24, 1, 88200}, {48000, 16, 1, 96000},
                   {48000, 24, 4, 96000}, {96000, 24, 8, 192000}, {96000, 16, 2, 192000}};
    for (const Format& f : formats) {
        SCOPED_TRACE(std::to_string(f.rate) + " Hz " + std::to_string(f.bits) + " bits " + std::to_string(f.passes));
        const RenderOptions options{ExportQuality::CD, f.rate, f.bits, f.passes};
        const std::vector<uint8_t> image = renderImage(options);
        const int64_t data = f.framesPerPass * f.passes * 2 * (f.bits / 8);
        ASSERT_EQ(int64_t(image.size()), 44 + data);
        EXPECT_EQ(renderImageSize(options), int64_t(image.size()));
        EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
        EXPECT_EQ(u32(image, 4), uint32_t(36 + data));
        EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u16(image, 20), 1u);
        EXPECT_EQ(u16(image, 22), 2u);
        EXPECT_EQ(u32(image, 24), uint32_t(f.rate));
        EXPECT_EQ(u32(image, 28), uint32_t(f.rate * 2 * (f.bits / 8)));
        EXPECT_EQ(u16(image, 32), uint32_t(2 * (f.bits / 8)));
        EXPECT_EQ(u16(image, 34), uint32_t(f.bits));
        EXPECT_EQ(u32(image, 40), uint32_t(data));
        // Every pass is the same loop.
        const size_t pass = size_t(data / f.passes);
        for (int p = 1; p < f.passes; ++p)
            EXPECT_TRUE(std::equal(image.begin() + 44, image.begin() + 44 + long(pass), image.begin() + 44 + long(p * pass)));
    }
}

TEST_F(StudioExport, TheEnginesValuesWhereTheFormatAllows) {
    const std::vector<uint8_t> engine = renderExport(ExportQuality::CD);
    EXPECT_EQ(renderImage(RenderOptions{}), engine);
    const std::vector<uint8_t> twice = renderImage(RenderOptions{ExportQuality::CD, 44100, 16, 2});
    EXPECT_TRUE(std::equal(engine.begin() + 44, engine.end(), twice.begin() + 44));
    // 24 bits: the same sound with eight more bits below.
    const std::vector<double> wide = valuesOf(renderImage(RenderOptions{ExportQuality::CD, 44100, 24, 1}), 24);
    const std::vector<double> narrow = valuesOf(engine, 16);
    ASSERT_EQ(wide.size(), narrow.size());
    for (size_t i = 0; i < wide.size(); ++i) ASSERT_NEAR(wide[i], narrow[i], 1.0 / 32768.0) << i;
}

TEST_F(StudioExport, AResampledLoopJoinsWithoutAStepAndKeepsItsLevel) {
    const std::vector<double> original = valuesOf(renderExport(ExportQuality::CD), 16);
    for (int32_t rate : {48000, 96000}) {
        SCOPED_TRACE(rate);
        const std::vector<double> v = valuesOf(renderImage(RenderOptions{ExportQuality::CD, rate, 24, 2}), 24);
        // The fixture's noise reaches up to 22 kHz, where the converter's low-pass takes a
        // little: about half a dB in all.
        EXPECT_NEAR(20 * std::log10(rms(v) / rms(original)), 0.0, 0.6);
        // The largest step between frames, within the passes and across their join.
        const size_t frames = v.size() / 2, join = frames / 2;
        double within = 0;
        for (size_t i = 1; i < join; ++i)
            for (int ch = 0; ch < 2; ++ch) within = std::max(within, std::fabs(v[2 * i + ch] - v[2 * (i - 1) + ch]));
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE(std::fabs(v[2 * join + ch] - v[2 * (join - 1) + ch]), within);
    }
}

// The low quality band-limited: against a reference resampled with libsamplerate's best
// converter from the CD export's mono mix, the filtered file's error is far below the
// engine's, whose every second frame aliases a bright sound, and its dither leaves no offset.
TEST_F(StudioExport, LowQualityIsBandLimitedAndDitheredWithoutOffset) {
    const std::vector<double> cd = valuesOf(renderExport(ExportQuality::CD), 16);
    std::vector<float> mono(cd.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = float((cd[2 * i] + cd[2 * i + 1]) / 2);
    // Round the loop: three turns in, the middle one kept.
    std::vector<float> in;
    for (int turn = 0; turn < 3; ++turn) in.insert(in.end(), mono.begin(), mono.end());
    std::vector<float> out(in.size() / 2 + 64);
    SRC_DATA data{in.data(), out.data(), long(in.size()), long(out.size()), 0, 0, 1, 0.5};
    ASSERT_EQ(src_simple(&data, SRC_SINC_BEST_QUALITY, 1), 0);
    const size_t frames = mono.size() / 2;
    const std::vector<double> reference(out.begin() + long(frames), out.begin() + long(2 * frames));

    auto lowValues = [](const std::vector<uint8_t>& image) {
        std::vector<double> v;
        for (size_t at = 44; at < 44 + size_t(u32(image, 40)); ++at) v.push_back((double(image[at]) - 128.0) / 128.0);
        return v;
    };
    struct Error {
        double db, offsetSteps;
    };
    auto errorOf = [&](const std::vector<double>& v) {
        double error = 0, signal = 0, sum = 0;
        for (size_t i = 0; i < frames; ++i) {
            error += std::pow(v[i] - reference[i], 2);
            signal += reference[i] * reference[i];
            sum += v[i] - reference[i];
        }
        return Error{10 * std::log10(error / signal), sum / double(frames) * 128.0};
    };
    const std::vector<uint8_t> engineImage = renderExport(ExportQuality::Low);
    const std::vector<uint8_t> filteredImage = renderImage(RenderOptions{ExportQuality::Low});
    ASSERT_EQ(filteredImage.size(), engineImage.size());
    EXPECT_TRUE(std::equal(engineImage.begin(), engineImage.begin() + 44, filteredImage.begin())) << "the same header";
    const Error engine = errorOf(lowValues(engineImage)), filtered = errorOf(lowValues(filteredImage));
    EXPECT_LT(filtered.db, engine.db - 10) << "engine " << engine.db << " dB, filtered " << filtered.db << " dB";
    EXPECT_LT(std::fabs(filtered.offsetSteps), 0.05) << "engine offset " << engine.offsetSteps;
    EXPECT_EQ(renderImage(RenderOptions{ExportQuality::Low}), filteredImage) << "the dither has a fixed seed";
}

TEST(StudioExportOptions, OnlyTheOfferedFormats) {
    struct Case {
        RenderOptions options;
        bool valid;
    } cases[] = {
        {{ExportQuality::CD, 44100, 16, 1}, true},  {{ExportQuality::CD, 96000, 24, 8}, true},
        {{ExportQuality::Low, 44100, 16, 1}, true}, {{ExportQuality::CD, 22050, 16, 1}, false},
        {{ExportQuality::CD, 48000, 8, 1}, false},  {{ExportQuality::CD, 48000, 16, 3}, false},
        {{ExportQuality::CD, 48000, 16, 0}, false}, {{ExportQuality::Low, 48000, 16, 1}, false},
        {{ExportQuality::Low, 44100, 16, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderOptionsProblem(c.options).empty(), c.valid)
            << c.options.rate << " " << c.options.bits << " " << c.options.passes;
}

}  // namespace
}  // namespace tabulon::testing
