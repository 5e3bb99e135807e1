// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Steady level: a loud note added leaves the other notes at their level (the peak level
// pushes them down), and a loop dense enough to pass full scale is held below it by the
// limiter, which reports its cut and leaves the quiet parts alone.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelReference.h"
#include "ReverbPresets.h"
#include "SampleDocuments.h"
#include "SteadyLevel.h"
#include "StudioExport.h"
#include "TempFolder.h"
#include "TestDoubles.h"
#include "WaveImages.h"
#include "clsReverbMonitor.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

// Left and right values of a CD image as 16-bit numbers.
std::vector<int16_t> valuesOf(const std::vector<uint8_t>& image) {
    std::vector<int16_t> out;
    for (size_t at = 44; at + 1 < image.size(); at += 2) out.push_back(int16_t(image[at] | image[at + 1] << 8));
    return out;
}

double rmsDb(const std::vector<int16_t>& v, size_t fromFrame, size_t toFrame) {
    double sum = 0;
    for (size_t i = 2 * fromFrame; i < 2 * toFrame; ++i) sum += double(v[i]) * double(v[i]);
    return 10 * std::log10(sum / double(2 * (toFrame - fromFrame)));
}

class SteadyLevel : public ::testing::Test {
protected:
    void SetUp() override {
        setUpEngineAsAtStartUp();
        writeBytes(folder / "soft.wav", makeWave(8000, 2));
        writeBytes(folder / "loud.wav", makeWave(8000, 7));
        SelectReverb(reverb, false, 0);
    }
    void TearDown() override { set_level_reference(0); }

    std::vector<uint8_t> render(TestRhythm& rhythm) {
        reverb.setMasterChanged(true);
        reverb.UpdateReverb(progress, rhythm.Song.UnitDelay());
        return renderExport(ExportQuality::CD);
    }

    TempFolder folder;
    RecordingProgress progress;
    clsReverbMonitor reverb;
};

// Beat 1 holds a soft note; a loud note joins on beat 3 of another layer. At the peak
// level beat 1 drops by several dB, at the steady level by less than 0.5 dB.
TEST_F(SteadyLevel, ALoudNoteLeavesTheOtherNotesLevel) {
    struct Case {
        bool steady;
        double least, most;  // dB the soft note moves by
    } cases[] = {{false, 3.0, 100.0}, {true, 0.0, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steady ? "steady" : "peak");
        TestRhythm rhythm(1, 4, 4, 120);
        clsTrack& soft = rhythm.addImported(folder / "soft.wav");
        clsTrack& loud = rhythm.addImported(folder / "loud.wav");
        soft.setVolume(0.5f);
        loud.setVolume(1.0f);
        soft.AddNoteByPos(1, 1, 1, 0.5f, 0.0f, 1.0f, false, false, false, false, 0);
        loud.AddNoteByPos(1, 2, 1, 0.3f, 0.0f, 1.0f, false, false, false, false, 0);
        const clsTrack* heard[] = {&soft, &loud};
        set_level_reference(c.steady ? steadyLevelReference(heard) : 0);
        const double before = rmsDb(valuesOf(render(rhythm)), 0, 8000);
        const int32_t reference = steadyLevelReference(heard);
        loud.AddNoteByPos(1, 3, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
        EXPECT_EQ(steadyLevelReference(heard), reference) << "the reference does not follow the notes";
        const double after = rmsDb(valuesOf(render(rhythm)), 0, 8000);
        EXPECT_GE(std::fabs(after - before), c.least) << before << " -> " << after;
        EXPECT_LE(std::fabs(after - before), c.most) << before << " -> " << after;
        set_level_reference(0);
    }
}

// Every tick of four full layers at once: far past full scale at the steady level. The
// limiter holds every value below full scale (nothing wraps), reports its cut, and the
// loop's quiet last beat keeps its gain of 1 up to the approach to the loud start.
TEST_F(SteadyLevel, ADenseLoopIsLimitedBelowFullScale) {
    TestRhythm rhythm(1, 4, 4, 120);
    std::vector<const clsTrack*> heard;
    for (int layer = 0; layer < 4; ++layer) {
        clsTrack& track = rhythm.addImported(folder / "loud.wav");
        track.setVolume(1.0f);
        for (int16_t beat : {1, 2})
            for (int16_t tick = 1; tick <= 4; ++tick)
                track.AddNoteByPos(1, beat, tick, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
        heard.push_back(&track);
    }
    set_level_reference(steadyLevelReference(heard));
    const std::vector<int16_t> limited = valuesOf(render(rhythm));
    EXPECT_GT(limiter_cut_db(), 3.0f);
    int peak = 0;
    for (int16_t v : limited) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LE(peak, 29205) << "1 dB below full scale";
    EXPECT_GT(peak, 26000) << "the limiter holds the loud moments at its ceiling, not far below";
    // Without the limiter the same scale would wrap round: the cut is real.
    std::vector<float> gains(size_t(copy_limiter_gains(nullptr, 0)));
    ASSERT_EQ(gains.size(), 88200u);
    copy_limiter_gains(gains.data(), int32_t(gains.size()));
    EXPECT_LT(*std::min_element(gains.begin(), gains.end()), 0.7f);
    EXPECT_EQ(gains[80000], 1.0f) << "the silent last beat is left alone";
    EXPECT_FLOAT_EQ(limiter_cut_at(80000), 0.0f);
    EXPECT_LT(gains.back(), 1.0f) << "the loud start is prepared at the loop's end";
    // The studio formats carry the same limited loop.
    const std::vector<uint8_t> wide = renderImage(RenderOptions{ExportQuality::CD, 44100, 24, 1});
    for (size_t i = 0; i < limited.size(); i += 997) {
        const int32_t v = int32_t(uint32_t(wide[44 + 3 * i] << 8 | wide[45 + 3 * i] << 16 | uint32_t(wide[46 + 3 * i]) << 24)) >> 8;
        EXPECT_NEAR(double(v) / 256.0, double(limited[i]), 1.0) << i;
    }
}

}  // namespace
}  // namespace tabulon::testing
