// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The record command's dialog texts: the size labels of the two formats, the filter and the
// proposed file name.
#include <gtest/gtest.h>

#include "RecordTexts.h"
#include "WavExport.h"
#include "clsSongStructure.h"
#include "mixcore.h"

namespace tabulon::testing {
namespace {

TEST(RecordTexts, SizeTexts) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0B"},
        {999, "999B"},
        {1000, "1.0K"},
        {1250, "1.2K"},         // exactly half: to even
        {1350, "1.4K"},         // 1.35 is stored a little above the half
        {44144, "44.1K"},
        {352844, "352.8K"},
        {999949, "999.9K"},
        {999999, "1000.0K"},    // still kilobytes below 1000000 bytes
        {1000000, "1.0MB"},
        {14112044, "14.1MB"},
        {2147483647, "2147.5MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExportSizeText(c.bytes), c.text) << c.bytes;
}

TEST(RecordTexts, TwoSecondLoopOffersBothFormatsWithTheirSizes) {
    set_volume_multiple(100.0f);
    clsSongStructure song;
    song.SetStructure(1, 4, 4, 120);  // 4 beats of 22050 frames
    ASSERT_EQ(song.LoopLength(), 88200);
    EXPECT_EQ(exportSize(ExportQuality::CD), 352844);
    EXPECT_EQ(exportSize(ExportQuality::Low), 44144);
    EXPECT_EQ(ExportFilter(exportSize(ExportQuality::CD), exportSize(ExportQuality::Low)),
              "CD-quality WAV File 352.8K (*.wav);;Low-quality WAV File 44.1K (*.wav)");
}

TEST(RecordTexts, FilterIndexChoosesTheFormat) {
    EXPECT_EQ(ExportQualityOfFilter(1), ExportQuality::CD);
    EXPECT_EQ(ExportQualityOfFilter(2), ExportQuality::Low);
    EXPECT_EQ(ExportQualityOfFilter(0), ExportQuality::CD);
}

TEST(RecordTexts, ProposedNameIsTheDocumentNameUpToItsFirstDot) {
    EXPECT_EQ(ExportFileNameFor("my.beat.tbn"), "my.wav");
    EXPECT_EQ(ExportFileNameFor("untitled.tbn"), "untitled.wav");
    EXPECT_EQ(ExportFileNameFor("/home/ana/loops.2026/samba.tbn"), "samba.wav");
    EXPECT_EQ(ExportFileNameFor("C:\\beats\\my.beat.tbn"), "my.wav");
    EXPECT_EQ(ExportFileNameFor("/home/ana/groove"), "groove.wav");
}

}  // namespace
}  // namespace tabulon::testing
