// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReviewPlacement.h"

#include <algorithm>

namespace tabulon {

// Works out window rectangles by plain arithmetic, changing only the position and never the size.
// PlaceReviewWindow and KeepOnScreen push a rectangle back edge by edge, and where it is too large
// for both edges the later test decides. PlaceBesideMainWindow instead tries a fixed list of
// places in order and takes the first that passes the onScreen and overlaps tests.
TwipsRect PlaceReviewWindow(TwipsRect r, const TwipsRect& main, const TwipsRect& screen) {
    // Inside the main window, right then left edge, bottom then top edge.
    if (r.Left + r.Width > main.Left + main.Width) r.Left = main.Left + main.Width - r.Width;
    // For a window 400 wide and a main window at 100 that is 300 wide, the line above can give 0,
    // and this one brings it back to 100.
    if (r.Left < main.Left) r.Left = main.Left;
    if (r.Top + r.Height > main.Top + main.Height) r.Top = main.Top + main.Height - r.Height;
    if (r.Top < main.Top) r.Top = main.Top;
    // On the screen, whatever the main window does.
    if (r.Left < screen.Left) r.Left = screen.Left;
    // Tested after the left edge, so a window 1200 wide on a screen from 0 to 1000 ends at -200,
    // with its right edge visible.
    if (r.Left + r.Width > screen.Left + screen.Width) r.Left = screen.Left + screen.Width - r.Width;
    if (r.Top < screen.Top) r.Top = screen.Top;
    if (r.Top + r.Height > screen.Top + screen.Height) r.Top = screen.Top + screen.Height - r.Height;
    return r;
}

namespace {

bool onScreen(const TwipsRect& r, const TwipsRect& screen) {
    return r.Left >= screen.Left && r.Top >= screen.Top && r.Left + r.Width <= screen.Left + screen.Width &&
           r.Top + r.Height <= screen.Top + screen.Height;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap. The places
// beside the main window touch it and depend on this.
bool overlaps(const TwipsRect& a, const TwipsRect& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

}  // namespace

TwipsRect KeepOnScreen(TwipsRect r, const TwipsRect& screen) {
    if (r.Left + r.Width > screen.Left + screen.Width) r.Left = screen.Left + screen.Width - r.Width;
    // Here the left edge is tested last, so a window wider than the screen keeps its left side
    // visible, unlike in PlaceReviewWindow.
    if (r.Left < screen.Left) r.Left = screen.Left;
    if (r.Top + r.Height > screen.Top + screen.Height) r.Top = screen.Top + screen.Height - r.Height;
    if (r.Top < screen.Top) r.Top = screen.Top;
    return r;
}

TwipsRect PlaceBesideMainWindow(TwipsRect r, const TwipsRect& main, const TwipsRect& screen,
                                const std::vector<TwipsRect>& avoid) {
    auto at = [&r](int32_t left, int32_t top) { return TwipsRect{left, top, r.Width, r.Height}; };
    const int32_t screenRight = screen.Left + screen.Width, screenBottom = screen.Top + screen.Height;
    // Slid along the main window's edge (not across it) to stay on the screen.
    auto alongSide = [&](int32_t left) {
        // With the main window's top at 900, a height of 300 and a screen from 0 to 1000, the top
        // becomes 700. A window taller than the screen gets the screen's top and is then refused
        // by onScreen.
        return at(left, std::max(screen.Top, std::min(main.Top, screenBottom - r.Height)));
    };
    auto alongBottom = [&](int32_t top) {
        return at(std::max(screen.Left, std::min(main.Left, screenRight - r.Width)), top);
    };
    const TwipsRect beside[] = {alongSide(main.Left + main.Width), alongSide(main.Left - r.Width),
                                alongBottom(main.Top + main.Height)};
    // The overlap test still matters, as sliding along one edge does not by itself prove the place
    // clear of the main window.
    for (const TwipsRect& place : beside)
        if (onScreen(place, screen) && !overlaps(place, main)) return place;
    const TwipsRect corners[] = {
        at(screenRight - r.Width, screenBottom - r.Height),
        at(screen.Left, screenBottom - r.Height),
        at(screenRight - r.Width, screen.Top),
        at(screen.Left, screen.Top),
    };
    // An empty avoid list leaves the first corner clear, so the bottom right is taken at once.
    for (const TwipsRect& corner : corners) {
        bool clear = true;
        for (const TwipsRect& keepFree : avoid) clear = clear && !overlaps(corner, keepFree);
        if (clear) return corner;
    }
    return corners[0];
}

}  // namespace tabulon
