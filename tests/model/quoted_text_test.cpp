// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Text from a document reaches a message line quoted: no forged line, no terminal command,
// no padding.
#include <gtest/gtest.h>

#include "ModelErrors.h"
#include "QuotedText.h"
#include "clsTrack.h"

namespace tabulon {
namespace {

TEST(QuotedFromFile, EscapesControlsAndTrimsPadding) {
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"KICK1", "\"KICK1\""},
        {"  KICK1" + std::string(120, ' '), "\"KICK1\""},
        {std::string("KICK1\0\0\0", 8), "\"KICK1\""},
        {"A\nforged line", "\"A\\nforged line\""},
        {"\x1b]0;owned\x07\tx\r", "\"\\x1b]0;owned\\x07\\tx\\r\""},
        {"say \"hi\" \\ \x7f", "\"say \\\"hi\\\" \\\\ \\x7f\""},
        {"\xc2\x9b" "31m caf\xc3\xa9", "\"\\u009b31m caf\xc3\xa9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quotedFromFile(c.text), c.quoted) << c.quoted;
}

TEST(QuotedFromFile, AnUnknownInstrumentKeyIsQuoted) {
    clsTrack track;
    try {
        track.LoadTrackWave("BAD\n\x1b[2Jkey" + std::string(100, ' '), true);
        ADD_FAILURE() << "an unknown key loaded";
    } catch (const ResourceMissingError& e) {
        EXPECT_STREQ(e.what(), "there is no built-in instrument \"BAD\\n\\x1b[2Jkey\"");
    }
}

}  // namespace
}  // namespace tabulon
