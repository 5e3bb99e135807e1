// Where the review window goes when a note comes under review: inside the main window
// where it fits (its top-left corner winning when it does not), and always on the screen
// (the screen's right and bottom edges winning last). All values in twips.
#pragma once

#include <cstdint>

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

}  // namespace tabulon
