// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "BitmapFont.h"
#include "DetMath.h"
#include "Fft.h"
#include "Filters.h"
#include "PngWriter.h"

namespace soundgen {
namespace {

// Draws a grid of sounds into one indexed image and encodes it as PNG. Each cell carries the key,
// length and caption above a waveform and a spectrogram with a logarithmic frequency axis. The
// drawing helpers write palette indexes, not colours; palette() gives those indexes their meaning
// when the finished image is encoded. Every pixel position derives from the constants below, so a
// plot that grows must still fit its cell.
constexpr int kColumns = 8;
constexpr int kCellWidth = 240;
constexpr int kCellHeight = 184;
constexpr int kHeaderHeight = 24;
constexpr int kPlotWidth = 232;
constexpr int kWaveTop = 34;
constexpr int kWaveHeight = 56;
constexpr int kSpecTop = 94;
constexpr int kSpecHeight = 84;
constexpr size_t kFftSize = 2048;
constexpr double kLowHz = 30.0;
constexpr double kHighHz = 20000.0;
constexpr double kFloorDb = -90.0;

// Palette indexes for the flat colours. They must stay below kHeatFirst, where the heat scale
// starts; its 240 levels then end at 255, the last index a uint8_t can hold.
enum Colour : uint8_t { kBackground, kPanel, kText, kWave, kAxis, kDim };
constexpr int kHeatFirst = 16;
constexpr int kHeatLevels = 240;

std::vector<Rgb> palette()
{
    std::vector<Rgb> p(256, Rgb{0, 0, 0});
    p[kBackground] = {24, 24, 28};
    p[kPanel] = {10, 10, 12};
    p[kText] = {235, 235, 235};
    p[kWave] = {120, 220, 140};
    p[kAxis] = {70, 70, 80};
    p[kDim] = {160, 160, 170};
    // A heat scale: black, blue, purple, red, orange, pale yellow.
    const Rgb stops[] = {{0, 0, 0}, {20, 10, 110}, {130, 20, 150}, {225, 50, 40}, {255, 165, 0},
                         {255, 255, 210}};
    constexpr int segments = 5;
    for (int i = 0; i < kHeatLevels; ++i) {
        const double pos = static_cast<double>(i) / (kHeatLevels - 1) * segments;
        // The last level gives pos = 5.0, which would select a sixth segment and read beyond the
        // stops. Capping s at 4 leaves f = 1, so that level lands exactly on the final stop.
        const int s = std::min(static_cast<int>(pos), segments - 1);
        const double f = pos - s;
        auto lerp = [f](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>(std::floor(a + (b - a) * f + 0.5));
        };
        p[kHeatFirst + i] = {lerp(stops[s].r, stops[s + 1].r), lerp(stops[s].g, stops[s + 1].g),
                             lerp(stops[s].b, stops[s + 1].b)};
    }
    return p;
}

void fillRect(IndexedImage& img, int x, int y, int w, int h, uint8_t c)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            img.set(x + i, y + j, c);
}

// Each pixel column shows the lowest and highest sample of its share of the sound, so short peaks
// survive the reduction. An empty sound leaves just the panel and its axis.
void drawWave(IndexedImage& img, int x0, int y0, const std::vector<int16_t>& s)
{
    fillRect(img, x0, y0, kPlotWidth, kWaveHeight, kPanel);
    const int mid = y0 + kWaveHeight / 2;
    for (int i = 0; i < kPlotWidth; ++i)
        img.set(x0 + i, mid, kAxis);
    const size_t n = s.size();
    for (int col = 0; col < kPlotWidth && n > 0; ++col) {
        const size_t a = n * col / kPlotWidth;
        // With fewer samples than columns a share could be empty; taking at least one sample
        // repeats it over neighbouring columns instead.
        const size_t b = std::max(a + 1, n * (col + 1) / kPlotWidth);
        // Starting both extremes at zero makes each bar touch the axis, even where the samples all
        // have one sign.
        int lo = 0;
        int hi = 0;
        for (size_t k = a; k < b && k < n; ++k) {
            lo = std::min<int>(lo, s[k]);
            hi = std::max<int>(hi, s[k]);
        }
        // For -32768 the bar reaches 27 pixels below mid, which is the last row of the 56-pixel
        // panel.
        const int half = kWaveHeight / 2 - 1;
        const int top = mid - hi * half / 32768;
        const int bottom = mid - lo * half / 32768;
        for (int y = top; y <= bottom; ++y)
            img.set(x0 + col, y, kWave);
    }
}

// Works in two passes, because the colours are relative to the loudest bin of the whole sound and
// that is known only after the last frame. Brightness therefore cannot be compared between cells.
void drawSpectrogram(IndexedImage& img, int x0, int y0, const std::vector<int16_t>& s, const Spectrum& spectrum)
{
    constexpr int frames = kPlotWidth / 2;
    const size_t n = s.size();
    std::vector<std::vector<double>> columns(frames);
    // A tiny positive start keeps the division by peak valid for a silent or empty sound.
    double peak = 1e-12;
    std::vector<double> frame(kFftSize);
    for (int f = 0; f < frames; ++f) {
        const double centre = (f + 0.5) * static_cast<double>(n) / frames;
        // The window is centred on its frame, so it can begin before the sound or run past its
        // end; those places are filled with zeros.
        const long start = static_cast<long>(centre) - static_cast<long>(kFftSize / 2);
        for (size_t k = 0; k < kFftSize; ++k) {
            const long at = start + static_cast<long>(k);
            frame[k] = at >= 0 && at < static_cast<long>(n) ? s[static_cast<size_t>(at)] / 32768.0 : 0.0;
        }
        columns[f] = spectrum.magnitudes(frame.data());
        for (double m : columns[f])
            peak = std::max(peak, m);
    }
    const double binHz = kRate / kFftSize;
    const double span = logDet(kHighHz / kLowHz);
    for (int row = 0; row < kSpecHeight; ++row) {
        const double loHz = kLowHz * expDet(span * row / kSpecHeight);
        const double hiHz = kLowHz * expDet(span * (row + 1) / kSpecHeight);
        size_t loBin = static_cast<size_t>(loHz / binHz + 0.5);
        // Low rows are narrower than one bin, so each takes at least one, and neighbours may
        // repeat it. High rows span several bins and show the strongest.
        size_t hiBin = std::max(loBin + 1, static_cast<size_t>(hiHz / binHz + 0.5));
        for (int f = 0; f < frames; ++f) {
            double m = 0.0;
            for (size_t b = loBin; b < hiBin && b < columns[f].size(); ++b)
                m = std::max(m, columns[f][b]);
            // The lower bound of 1e-9 keeps the logarithm away from zero; at -180 dB it is well
            // under the floor and clamps to level 0.
            const double db = 20.0 * logDet(std::max(m / peak, 1e-9)) / 2.302585092994046;
            const double level = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
            // For example -45 dB gives level 0.5 and index 16 + 120 = 136; the peak itself gives
            // 255.
            const uint8_t c = static_cast<uint8_t>(kHeatFirst + std::floor(level * (kHeatLevels - 1) + 0.5));
            // Image rows count downwards, so the lowest frequencies go to the bottom line.
            const int y = y0 + kSpecHeight - 1 - row;
            img.set(x0 + 2 * f, y, c);
            img.set(x0 + 2 * f + 1, y, c);
        }
    }
}

}  // namespace

std::vector<uint8_t> contactSheetPng(std::span<const SheetEntry> entries)
{
    // Rounds up so that a partly filled last row gets its space: 62 entries need 8 rows.
    const int rows = static_cast<int>((entries.size() + kColumns - 1) / kColumns);
    IndexedImage img(kColumns * kCellWidth, kHeaderHeight + rows * kCellHeight, kBackground);
    drawText(img, 6, 6, "Tabulon built-in sounds: waveform, and spectrogram from 30 Hz to 20 kHz", kText, 2);
    // Built once and shared by all cells, as the transform size is the same for each.
    const Spectrum spectrum(kFftSize);
    for (size_t i = 0; i < entries.size(); ++i) {
        const SheetEntry& e = entries[i];
        const int x = static_cast<int>(i % kColumns) * kCellWidth + 4;
        const int y = kHeaderHeight + static_cast<int>(i / kColumns) * kCellHeight;
        drawText(img, x, y + 4, e.key, kText, 2);
        const long ms = static_cast<long>(e.samples.size() * 1000 / 44100);
        const std::string length = std::to_string(ms) + " ms";
        // Right-aligned at the plot's edge: "900 ms" has 6 characters of 6 pixels and starts 36
        // pixels before it.
        drawText(img, x + kPlotWidth - static_cast<int>(length.size()) * kGlyphAdvance, y + 4, length, kDim);
        drawText(img, x, y + 22, e.caption, kDim);
        drawWave(img, x, y + kWaveTop, e.samples);
        drawSpectrogram(img, x, y + kSpecTop, e.samples, spectrum);
    }
    return encodePng(img, palette());
}

}  // namespace soundgen
