// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes an 8-bit palette PNG with stored (uncompressed) deflate blocks: no compression
// library is needed, and the file is exact and simple to check.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace soundgen {

struct Rgb {
    uint8_t r, g, b;
};

class IndexedImage {
public:
    IndexedImage(int width, int height, uint8_t fill = 0)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill)
    {
    }
    int width() const { return width_; }
    int height() const { return height_; }
    void set(int x, int y, uint8_t index)
    {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[static_cast<size_t>(y) * width_ + x] = index;
    }
    uint8_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t adler32(std::span<const uint8_t> bytes);

std::vector<uint8_t> encodePng(const IndexedImage& image, std::span<const Rgb> palette);

}  // namespace soundgen
