// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LoopInfo.h"

#include <ctime>

namespace tabulon {

namespace {

std::string currentYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900);
}

}  // namespace

LoopInfo::LoopInfo() : Title_("Untitled"), Copyright_(currentYear()) {}

}  // namespace tabulon
