// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "NoteCaption.h"
#include "ReviewPlacement.h"
#include "clsNoteInfo.h"

namespace tabulon {
namespace {

TEST(NoteCaption, PartsForEachRepeatAndNoBarPartInAOneBarRhythm) {
    struct Case {
        int16_t bars, bar, beat, tick;
        bool allBars, allBeats, allTicks;
        const char* caption;
    };
    // A repeat flag replaces its number with "All". The bar part depends on the rhythm's bar
    // count, passed separately from the note: with one bar it is dropped even when allBars is set,
    // as the last row shows.
    const Case cases[] = {
        {2, 2, 3, 1, false, false, false, "Bar: 2    Beat: 3    Tick: 1"},
        {4, 4, 5, 4, true, false, false, "Bar: All    Beat: 5    Tick: 4"},
        {4, 1, 2, 3, false, true, true, "Bar: 1    Beat: All    Tick: All"},
        {1, 1, 3, 1, true, false, false, "Beat: 3    Tick: 1"},
        {1, 1, 2, 2, true, true, true, "Beat: All    Tick: All"},
    };
    for (const Case& c : cases) {
        clsNoteInfo note;
        note.setRootBar(c.bar);
        note.setBeat(c.beat);
        note.setTick(c.tick);
        note.setAllBars(c.allBars);
        note.setAllBeats(c.allBeats);
        note.setAllTicks(c.allTicks);
        EXPECT_EQ(NoteCaption(note, c.bars), c.caption);
    }
}

TEST(ReviewPlacement, InsideTheMainWindowWhereItFitsAndAlwaysOnTheScreen) {
    const TwipsRect screen{0, 0, 19200, 10800};
    const TwipsRect main{3000, 1500, 9000, 7000};  // right edge 12000, bottom 8500
    struct Case {
        const char* what;
        TwipsRect main, review;
        int32_t left, top;
    };
    // Rectangles are left, top, width, height. The review window is first held inside the main
    // window, then on the screen, and the screen has the last word. In the row off the right and
    // bottom, left 20000 goes to 23000 - 3540 = 19460 and then to 19200 - 3540 = 15660.
    const Case cases[] = {
        {"inside stays", main, {5000, 2000, 1785, 2355}, 5000, 2000},
        {"right of the main window", main, {15000, 2000, 1785, 2355}, 12000 - 1785, 2000},
        {"left of and above it", main, {100, 200, 3540, 2355}, 3000, 1500},
        {"below it", main, {4000, 9000, 1785, 2835}, 4000, 8500 - 2835},
        {"wider than the main window: its left edge wins", {3000, 1500, 1500, 7000}, {9000, 2000, 3540, 2355},
         3000, 2000},
        {"main window off the left and top of the screen", {-4000, -2000, 9000, 7000}, {-3000, -1000, 3540, 2355},
         0, 0},
        {"main window off the right and bottom", {14000, 7000, 9000, 7000}, {20000, 12000, 3540, 2835},
         19200 - 3540, 10800 - 2835},
        {"main window narrower than the screen edge needs", {-1000, 0, 2000, 2000}, {0, 0, 3540, 2355}, 0, 0},
    };
    for (const Case& c : cases) {
        const TwipsRect placed = PlaceReviewWindow(c.review, c.main, screen);
        EXPECT_EQ(placed.Left, c.left) << c.what;
        EXPECT_EQ(placed.Top, c.top) << c.what;
        // Placement may move the window but must not resize it, even when it is larger than the
        // main window.
        EXPECT_EQ(placed.Width, c.review.Width) << c.what;
        EXPECT_EQ(placed.Height, c.review.Height) << c.what;
    }
}

TEST(ReviewPlacement, ScreenAwayFromTheOrigin) {
    // A screen whose left edge is not 0: the main window pulls the review window from 20000 to
    // 25000, and the screen then pulls it to 28800. Treating 0 as the left edge would leave it at
    // 25000, off this screen.
    const TwipsRect screen{28800, 0, 19200, 10800};
    const TwipsRect placed = PlaceReviewWindow({20000, 500, 1785, 2355}, {25000, 0, 9000, 7000}, screen);
    EXPECT_EQ(placed.Left, 28800);
}

TEST(ReviewPlacement, BesideTheMainWindowRightThenLeftThenBelow) {
    const TwipsRect screen{0, 0, 19200, 10800};
    const TwipsRect review{0, 0, 3540, 2355};
    struct Case {
        const char* what;
        TwipsRect main;
        int32_t left, top;
    };
    // A side counts only if the full width fits: 12000 + 3540 = 15540 is within 19200, while 18000
    // + 3540 = 21540 is not, so the second row goes left. The top follows the main window's top
    // and slides only as far as the screen demands: 9000 becomes 10800 - 2355 = 8445.
    const Case cases[] = {
        {"room on the right", {3000, 1500, 9000, 7000}, 12000, 1500},
        {"no room on the right: left", {9000, 1500, 9000, 7000}, 9000 - 3540, 1500},
        {"slid up along the side to stay on the screen", {3000, 9000, 9000, 7000}, 12000, 10800 - 2355},
        {"no room on either side: below", {1000, 0, 17000, 7000}, 1000, 7000},
        {"below, slid onto the screen", {-1000, 0, 21000, 6000}, 0, 6000},
    };
    for (const Case& c : cases) {
        const TwipsRect placed = PlaceBesideMainWindow(review, c.main, screen, {});
        EXPECT_EQ(placed.Left, c.left) << c.what;
        EXPECT_EQ(placed.Top, c.top) << c.what;
    }
}

// A main window that fills the screen: the first corner that keeps the loop display and the
// selected strip free.
TEST(ReviewPlacement, NoRoomBesideAvoidsTheLoopDisplayAndTheSelectedStrip) {
    const TwipsRect screen{0, 0, 9000, 7000};
    const TwipsRect main{0, 0, 9000, 7000};
    const TwipsRect review{0, 0, 3540, 2355};
    const TwipsRect loopDisplay{100, 600, 4000, 1600};
    const TwipsRect stripBottomRight{0, 5000, 9000, 375};
    // The bottom right corner, at 5460, 4645, is taken first, as it is clear of the loop display,
    // which ends at 4100 across and 2200 down.
    TwipsRect placed = PlaceBesideMainWindow(review, main, screen, {loopDisplay});
    EXPECT_EQ(placed, (TwipsRect{9000 - 3540, 7000 - 2355, 3540, 2355}));
    // The strip spans the full width from 5000 to 5375, and a window in a bottom corner covers
    // 4645 to 7000. The top left corner would cover the loop display, which leaves the top right.
    placed = PlaceBesideMainWindow(review, main, screen, {loopDisplay, stripBottomRight});
    EXPECT_EQ(placed, (TwipsRect{9000 - 3540, 0, 3540, 2355})) << "the bottom corners cover the strip";
}

TEST(ReviewPlacement, KeepOnScreenPullsAUserPlaceBack) {
    const TwipsRect screen{0, 0, 19200, 10800};
    // Both axes are corrected independently: 18000 + 3540 passes the right edge, so left becomes
    // 15660, and top -50 becomes 0. A place already on the screen comes back unchanged.
    EXPECT_EQ(KeepOnScreen({18000, -50, 3540, 2355}, screen), (TwipsRect{19200 - 3540, 0, 3540, 2355}));
    EXPECT_EQ(KeepOnScreen({500, 600, 3540, 2355}, screen), (TwipsRect{500, 600, 3540, 2355}));
}

}  // namespace
}  // namespace tabulon
