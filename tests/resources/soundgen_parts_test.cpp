// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The generator's own pieces that are not visible in the sounds themselves: its math
// (which replaces the C library so every machine makes the same bytes), its FFT and the
// PNG writer of the contact sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <string_view>

#include "BitmapFont.h"
#include "DetMath.h"
#include "Fft.h"
#include "Prng.h"
#include "PngWriter.h"

namespace {

using namespace soundgen;

// Holds the generator's pieces against independent references: the math functions against the C
// library, the FFT against a directly summed transform, the checksums against fixed values, and
// the PNG writer against a small decoder. Each math row pairs a function with its reference and
// the interval to sample. The decoder returns raw rows, filter bytes included, and leaves the
// comparison with the image to its caller. It reads big-endian numbers through one helper, for
// chunk lengths and CRCs as well as for the closing Adler-32.
struct MathCase {
    const char* name;
    std::function<double(double)> ours;
    std::function<double(double)> reference;
    double from, to;
};

TEST(DeterministicMath, MatchesTheCLibraryToNearDoublePrecision)
{
    const MathCase cases[] = {
        {"sinTurns", sinTurns, [](double x) { return std::sin(2 * M_PI * x); }, -3.0, 3.0},
        {"cosTurns", cosTurns, [](double x) { return std::cos(2 * M_PI * x); }, -3.0, 3.0},
        {"expDet", expDet, [](double x) { return std::exp(x); }, -40.0, 10.0},
        {"tanhDet", tanhDet, [](double x) { return std::tanh(x); }, -25.0, 25.0},
        {"logDet", logDet, [](double x) { return std::log(x); }, 1e-9, 1e6},
        {"dbToGain", dbToGain, [](double x) { return std::pow(10.0, x / 20.0); }, -120.0, 12.0},
    };
    for (const MathCase& c : cases) {
        for (int i = 0; i <= 20000; ++i) {
            const double x = c.from + (c.to - c.from) * i / 20000.0;
            const double want = c.reference(x);
            // The tolerance is absolute up to a magnitude of 1 and relative above it: expDet near
            // x = 10, about 22026, may be off by about 2.2e-8.
            ASSERT_NEAR(c.ours(x), want, 1e-12 * std::max(1.0, std::abs(want))) << c.name << "(" << x << ")";
        }
    }
    // The true value is below the smallest subnormal double, so the result must be exactly zero.
    EXPECT_EQ(expDet(-800.0), 0.0);
}

TEST(Fft, AgreesWithADirectTransform)
{
    constexpr size_t n = 64;
    Prng rng(7);
    std::vector<std::complex<double>> data(n);
    for (auto& v : data)
        v = {rng.bipolar(), rng.bipolar()};
    // The transform overwrites data in place, so the direct sum needs its own copy of the input.
    const auto input = data;
    Fft(n).forward(data);
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> want = 0;
        for (size_t j = 0; j < n; ++j)
            want += input[j] * std::polar(1.0, -2 * M_PI * double(j * k) / n);
        // The reference sum has no 1/n factor and a negative exponent, so this also fixes the
        // scaling and sign of forward.
        EXPECT_NEAR(std::abs(data[k] - want), 0.0, 1e-11) << k;
    }
}

std::span<const uint8_t> bytesOf(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(PngWriter, ChecksumsMatchKnownValues)
{
    EXPECT_EQ(crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32(bytesOf("IEND")), 0xAE426082u);
    EXPECT_EQ(adler32(bytesOf("Wikipedia")), 0x11E60398u);
    // The low sum of Adler-32 starts at 1, which is the result for no bytes.
    EXPECT_EQ(adler32({}), 1u);
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    // The first byte is widened before its shift because a byte of 0x80 or more, moved up 24 bits,
    // does not fit a signed int. Four bytes must exist from at on.
    return (uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// Walks the chunks, checks each CRC and unpacks the stored deflate blocks of IDAT.
std::vector<uint8_t> decodeStoredPng(const std::vector<uint8_t>& png, uint32_t& width, uint32_t& height)
{
    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
    std::vector<uint8_t> zlib;
    size_t at = 8;
    std::string last;
    // An empty chunk takes 12 bytes: length, type and CRC, four each.
    while (at + 12 <= png.size()) {
        const uint32_t len = be32(png, at);
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        // The CRC covers type and data but not the length, hence len + 4 bytes from at + 4.
        EXPECT_EQ(crc32(std::span(png).subspan(at + 4, len + 4)), be32(png, at + 8 + len)) << type;
        if (type == "IHDR") {
            width = be32(png, at + 8);
            height = be32(png, at + 12);
        }
        if (type == "IDAT")
            zlib.insert(zlib.end(), png.begin() + at + 8, png.begin() + at + 8 + len);
        last = type;
        at += 12 + len;
    }
    EXPECT_EQ(last, "IEND");
    EXPECT_EQ(at, png.size());
    std::vector<uint8_t> raw;
    // The blocks start after the two-byte zlib header.
    size_t p = 2;
    bool final = false;
    while (!final && p + 5 <= zlib.size()) {
        final = zlib[p] & 1;
        EXPECT_EQ(zlib[p] & 6, 0) << "not a stored block";
        // Deflate stores its lengths low byte first, unlike the PNG fields; the second is the
        // complement of the first.
        const unsigned len = zlib[p + 1] | (zlib[p + 2] << 8);
        const unsigned nlen = zlib[p + 3] | (zlib[p + 4] << 8);
        EXPECT_EQ(len ^ 0xFFFFu, nlen);
        raw.insert(raw.end(), zlib.begin() + p + 5, zlib.begin() + p + 5 + len);
        p += 5 + len;
    }
    EXPECT_TRUE(final);
    // After the final block p stands on the Adler-32 of the unpacked bytes.
    EXPECT_EQ(be32(zlib, p), adler32(raw));
    return raw;
}

TEST(PngWriter, StoredImageDecodesBackToItsPixels)
{
    for (const auto& [w, h] : {std::pair{3, 2}, std::pair{700, 120}}) {  // one block, several blocks
        IndexedImage img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.set(x, y, static_cast<uint8_t>(x * 7 + y * 13));
        drawText(img, 0, 0, "Ab9", 255);
        const std::vector<Rgb> palette(256, Rgb{1, 2, 3});
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> raw = decodeStoredPng(encodePng(img, palette), width, height);
        ASSERT_EQ(width, static_cast<uint32_t>(w));
        ASSERT_EQ(height, static_cast<uint32_t>(h));
        // Each row has one filter byte before its pixels: 3 by 2 gives 8 bytes, 700 by 120 gives
        // 84120, more than the 65535 a stored block can hold.
        ASSERT_EQ(raw.size(), static_cast<size_t>((w + 1) * h));
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(raw[y * (w + 1)], 0) << "filter byte";
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(raw[y * (w + 1) + 1 + x], img.at(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
