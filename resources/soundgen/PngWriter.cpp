// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PngWriter.h"

#include <algorithm>
#include <string_view>

namespace soundgen {
namespace {

// Builds a palette PNG in memory. The signature comes first, then IHDR, PLTE, IDAT and IEND, each
// through one helper that adds its length and CRC. Pixel rows are wrapped as an uncompressed zlib
// stream that carries its own Adler-32. Numbers go out most significant byte first, except the
// lengths inside the deflate blocks.
void putBig32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> body)
{
    putBig32(out, static_cast<uint32_t>(body.size()));
    // The CRC covers type and body but not the length, so its start is noted here. It is computed
    // before putBig32 appends, so the span is no longer read when the vector grows.
    const size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, crc32(std::span(out).subspan(typeAt)));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::vector<uint8_t> zlibStored(std::span<const uint8_t> raw)
{
    std::vector<uint8_t> out{0x78, 0x01};
    size_t pos = 0;
    // The body runs at least once, so empty input still yields the final block the format
    // requires.
    do {
        const size_t len = std::min<size_t>(65535, raw.size() - pos);
        const bool final = pos + len == raw.size();
        out.push_back(final ? 1 : 0);
        // Length, then its complement, low byte first: 70000 bytes become blocks of 65535 and
        // 4465.
        out.push_back(static_cast<uint8_t>(len));
        out.push_back(static_cast<uint8_t>(len >> 8));
        out.push_back(static_cast<uint8_t>(~len));
        out.push_back(static_cast<uint8_t>(~len >> 8));
        out.insert(out.end(), raw.begin() + pos, raw.begin() + pos + len);
        pos += len;
    } while (pos < raw.size());
    putBig32(out, adler32(raw));
    return out;
}

}  // namespace

// The inversions on entry and exit let an earlier result be passed as crc to continue over further
// bytes.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc)
{
    crc = ~crc;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t adler32(std::span<const uint8_t> bytes)
{
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t v : bytes) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> encodePng(const IndexedImage& image, std::span<const Rgb> palette)
{
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(image.width()));
    putBig32(header, static_cast<uint32_t>(image.height()));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette, no interlace
    putChunk(out, "IHDR", header);

    std::vector<uint8_t> colours;
    for (const Rgb& c : palette)
        colours.insert(colours.end(), {c.r, c.g, c.b});
    putChunk(out, "PLTE", colours);

    // One filter byte precedes each row, so a 3 x 2 image gives 8 bytes.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(image.width() + 1) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < image.width(); ++x)
            raw.push_back(image.at(x, y));
    }
    putChunk(out, "IDAT", zlibStored(raw));
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace soundgen
