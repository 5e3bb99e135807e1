// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A typed layer name is taken only as a document can keep it; otherwise the user hears why.
#include <gtest/gtest.h>

#include <string>

#include "LayerNames.h"

namespace tabulon {
namespace {

TEST(LayerNameFor, TakesWhatADocumentKeepsAndNamesWhatItCannot) {
    const struct {
        std::string typed;
        std::string name;     // empty: refused
        std::string problem;  // a word of the reason
    } cases[] = {
        {"  Low Kick ", "Low Kick", ""},
        {"Caf\xc3\xa9 \xc2\xbd", "Caf\xc3\xa9 \xc2\xbd", ""},
        {std::string(100, 'x'), std::string(100, 'x'), ""},
        {std::string(99, 'x') + "\xc3\xa9", std::string(99, 'x') + "\xc3\xa9", ""},  // 100 characters, 101 bytes
        {"   ", "", "needs a name"},
        {std::string(101, 'x'), "", "at most 100"},
        {"Kick \xe2\x82\xac", "", "Western European"},  // the euro sign is not Latin-1
        {"two\nlines", "", "one line"},
        {"tab\there", "", "one line"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(LayerNameFor(c.typed, problem), c.name) << c.typed;
        if (c.problem.empty())
            EXPECT_EQ(problem, "") << c.typed;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.typed << ": " << problem;
    }
}

}  // namespace
}  // namespace tabulon
