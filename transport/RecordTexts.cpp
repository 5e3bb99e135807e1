// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordTexts.h"

#include <cstdio>

#include "PathNames.h"
#include "SinglePrecision.h"

namespace tabulon {

namespace {

// value rounded to single precision, shown with one decimal. The conversion rounds the
// exact value of the float, half to even.
std::string oneDecimal(double value) {
    // The float widens to double without loss, so only to_single and the final rounding can change
    // a digit: 352.844 gives "352.8". The decimal sign follows the C locale.
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", double(mixcore::to_single(value)));
    return text;
}

}  // namespace

// The unit is picked from the unrounded byte count, so 999999 bytes come out as "1000.0K" and not
// as "1.0MB".
std::string ExportSizeText(int64_t bytes) {
    if (bytes >= 1000000) return oneDecimal(double(bytes) / 1000000.0) + "MB";
    if (bytes < 1000) return std::to_string(bytes) + "B";
    return oneDecimal(double(bytes) / 1000.0) + "K";
}

// The order of the two entries is what ExportQualityOfFilter relies on when it takes type 2 for
// low quality.
std::string ExportFilter(int64_t cdBytes, int64_t lowBytes) {
    return "CD-quality WAV File " + ExportSizeText(cdBytes) + " (*.wav);;" + "Low-quality WAV File " +
           ExportSizeText(lowBytes) + " (*.wav)";
}

ExportQuality ExportQualityOfFilter(int filterIndex) {
    return filterIndex == 2 ? ExportQuality::Low : ExportQuality::CD;
}

// Position decides the file type: element 0 is type 3, and both the studio ExportFilter and
// RenderOptionsOfFilter count on that. The array is static, so the span stays valid after the
// return.
std::span<const RenderOptions> StudioExportChoices() {
    static constexpr RenderOptions kChoices[] = {
        {ExportQuality::CD, 44100, 24, 1}, {ExportQuality::CD, 48000, 16, 1}, {ExportQuality::CD, 48000, 24, 1},
        {ExportQuality::CD, 96000, 24, 1}, {ExportQuality::CD, 48000, 24, 2}, {ExportQuality::CD, 48000, 24, 4},
        {ExportQuality::CD, 48000, 24, 8}};
    return kChoices;
}

std::string ExportFilter(int64_t cdBytes, int64_t lowBytes, std::span<const int64_t> studioBytes) {
    std::string filter = ExportFilter(cdBytes, lowBytes);
    const std::span<const RenderOptions> choices = StudioExportChoices();
    // With fewer sizes than formats the last formats are left out, and the file types of the
    // others do not shift.
    for (size_t i = 0; i < choices.size() && i < studioBytes.size(); ++i) {
        const RenderOptions& c = choices[i];
        filter += ";;Studio WAV File " + std::to_string(c.rate) + " Hz " + std::to_string(c.bits) + "-bit";
        if (c.passes > 1) filter += ", " + std::to_string(c.passes) + " passes";
        filter += " " + ExportSizeText(studioBytes[i]) + " (*.wav)";
    }
    return filter;
}

RenderOptions RenderOptionsOfFilter(int filterIndex) {
    const std::span<const RenderOptions> choices = StudioExportChoices();
    // Type 3 gives choices[0] and type 9 choices[6]; type 10 falls through to CD quality.
    if (filterIndex >= 3 && size_t(filterIndex - 3) < choices.size()) return choices[size_t(filterIndex - 3)];
    // The remaining fields keep their defaults, so engineFormat() holds for low quality too,
    // although exportFormatOf gives that 22050 Hz.
    RenderOptions options;
    options.quality = ExportQualityOfFilter(filterIndex);
    return options;
}

std::string ExportFileNameFor(std::string_view documentPath) { return BaseNameOf(documentPath) + ".wav"; }

}  // namespace tabulon
