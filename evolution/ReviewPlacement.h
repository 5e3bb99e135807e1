// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the review window goes when a note comes under review: inside the main window
// where it fits (its top-left corner winning when it does not), and always on the screen
// (the screen's right and bottom edges winning last). All values in twips.
#pragma once

#include <cstdint>
#include <vector>

namespace tabulon {

struct TwipsRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TwipsRect&) const = default;
};

// The review window's rectangle moved by the rule, starting from where it stands. The
// screen is usually at (0, 0); a screen elsewhere on the desktop keeps the window on it.
TwipsRect PlaceReviewWindow(TwipsRect review, const TwipsRect& main, const TwipsRect& screen);

// Keeps the rectangle on the screen, the screen's left and top edges winning last.
TwipsRect KeepOnScreen(TwipsRect review, const TwipsRect& screen);

// Beside the main window where the screen has room: to its right, else to its left (tops
// aligned), else below it (left edges aligned), moved along that edge to stay on the
// screen. Where none fits, the first corner of the screen (bottom right, bottom left, top
// right, top left) that covers none of the avoid rectangles (the loop display, the
// selected layer's strip), and the bottom right corner when every corner covers one.
TwipsRect PlaceBesideMainWindow(TwipsRect review, const TwipsRect& main, const TwipsRect& screen,
                                const std::vector<TwipsRect>& avoid);

}  // namespace tabulon
