#include "RecordTexts.h"

#include <cstdio>

#include "PathNames.h"
#include "SinglePrecision.h"

namespace tabulon {

namespace {

// value rounded to single precision, shown with one decimal. The conversion rounds the
// exact value of the float, half to even.
std::string oneDecimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", double(mixcore::to_single(value)));
    return text;
}

}  // namespace

std::string ExportSizeText(int64_t bytes) {
    if (bytes >= 1000000) return oneDecimal(double(bytes) / 1000000.0) + "MB";
    if (bytes < 1000) return std::to_string(bytes) + "B";
    return oneDecimal(double(bytes) / 1000.0) + "K";
}

std::string ExportFilter(int64_t cdBytes, int64_t lowBytes) {
    return "CD-quality WAV File " + ExportSizeText(cdBytes) + " (*.wav);;" + "Low-quality WAV File " +
           ExportSizeText(lowBytes) + " (*.wav)";
}

ExportQuality ExportQualityOfFilter(int filterIndex) {
    return filterIndex == 2 ? ExportQuality::Low : ExportQuality::CD;
}

std::string ExportFileNameFor(std::string_view documentPath) { return BaseNameOf(documentPath) + ".wav"; }

}  // namespace tabulon
