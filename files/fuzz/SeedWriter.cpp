// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the fuzzer's seed corpus: the sample documents of the test suite.
#include <cstdio>

#include "SampleDocuments.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: document_seed_writer FOLDER\n");
        return 1;
    }
    for (const std::string& path : tabulon::testing::writeSampleDocuments(argv[1])) std::printf("%s\n", path.c_str());
    return 0;
}
