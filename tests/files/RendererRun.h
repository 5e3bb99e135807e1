// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs tabulon-render as a user would from a shell and keeps what it said on standard error.
// For test programs built with TABULON_RENDER_PATH.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace tabulon::testing {

struct ToolRun {
    int status;
    std::vector<std::string> errorLines;
};

inline ToolRun runRenderer(const TempFolder& folder, const std::string& arguments) {
    const std::string errors = folder / "stderr.txt";
    const std::string command = std::string(TABULON_RENDER_PATH) + " " + arguments + " 2>'" + errors + "' >/dev/null";
    const int raw = std::system(command.c_str());
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}};
    std::ifstream in(errors);
    for (std::string line; std::getline(in, line);) run.errorLines.push_back(line);
    std::remove(errors.c_str());
    return run;
}

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace tabulon::testing
