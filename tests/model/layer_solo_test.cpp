// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Solo over the user's mutes: what the boxes show after each step, and the mutes a document
// stores, which a solo never changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerSolo.h"

namespace tabulon {
namespace {

// Boxes of layers 1..n as "-" heard, "m" muted.
LayerSolo::Mutes boxes(const std::string& shown) {
    LayerSolo::Mutes mutes;
    for (size_t i = 0; i < shown.size(); ++i) mutes[int16_t(i + 1)] = shown[i] == 'm';
    return mutes;
}
std::string text(const LayerSolo::Mutes& mutes) {
    std::string shown;
    for (const auto& [key, muted] : mutes) shown += muted ? 'm' : '-';
    return shown;
}
std::string stored(const LayerSolo& solo, const LayerSolo::Mutes& shown) {
    LayerSolo::Mutes user;
    for (const auto& [key, muted] : shown) user[key] = solo.UserMuted(key, muted);
    return text(user);
}

TEST(LayerSolo, SolosShowOnTheBoxesAndTheUsersMutesStay) {
    // Each row: the user's boxes, the layers whose Solo is toggled in turn, and the boxes
    // after each toggle. The user's mutes are what a document stores at every step.
    const struct {
        std::string user;
        std::vector<int16_t> toggles;
        std::vector<std::string> shown;
    } cases[] = {
        {"-m--", {1, 1}, {"-mmm", "-m--"}},
        {"-m--", {1, 3, 1, 3}, {"-mmm", "-m-m", "mm-m", "-m--"}},
        {"-m-m", {2, 1, 2, 1}, {"m-mm", "--mm", "-mmm", "-m-m"}},  // a muted layer soloed is heard
        {"mmmm", {4, 4}, {"mmm-", "mmmm"}},
    };
    for (const auto& c : cases) {
        LayerSolo solo;
        LayerSolo::Mutes shown = boxes(c.user);
        for (size_t step = 0; step < c.toggles.size(); ++step) {
            shown = solo.Toggle(c.toggles[step], shown);
            EXPECT_EQ(text(shown), c.shown[step]) << c.user << " step " << step;
            EXPECT_EQ(stored(solo, shown), c.user) << c.user << " step " << step;
        }
        EXPECT_FALSE(solo.Active()) << c.user;
    }
}

TEST(LayerSolo, ALayerLeavingOrComingKeepsTheOthersMutes) {
    LayerSolo solo;
    LayerSolo::Mutes shown = solo.Toggle(1, boxes("-m--"));
    EXPECT_FALSE(solo.Forget(3));  // layer 1 is still soloed
    EXPECT_TRUE(solo.Active());
    // A layer added during the solo is not known to it: its box is its user's mute.
    EXPECT_FALSE(solo.ShownMuted(5, false));
    EXPECT_FALSE(solo.UserMuted(5, false));
    shown = solo.Toggle(5, {{1, false}, {2, true}, {4, true}, {5, false}});
    EXPECT_EQ(text(shown), "-mm-");
    // The last soloed layer leaving ends the solo: the others show the user's mutes again.
    solo.Forget(1);
    EXPECT_TRUE(solo.Forget(5));
    EXPECT_FALSE(solo.Active());
    EXPECT_TRUE(solo.UserMuted(2, false));
    EXPECT_FALSE(solo.UserMuted(4, true));
}

}  // namespace
}  // namespace tabulon
