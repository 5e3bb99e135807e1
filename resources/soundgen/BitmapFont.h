// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A 5x7 pixel font of our own for the labels of the contact sheet (ASCII letters, digits
// and a few signs; anything else draws as a blank).
#pragma once

#include <string_view>

#include "PngWriter.h"

namespace soundgen {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;

// Draws text with its top-left corner at (x, y), each font pixel scale x scale pixels.
void drawText(IndexedImage& image, int x, int y, std::string_view text, uint8_t colour, int scale = 1);

}  // namespace soundgen
