// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

#include "ProgressIndicator.h"

namespace tabulon {

// Progress of a render without a window: it only remembers whether a task is under way.
class NoProgress : public ProgressIndicator {
public:
    void Max_Let(int16_t count, const std::string&) override { active_ = count > 0; }
    void Advance() override {}
    bool Active() const override { return active_; }

private:
    bool active_ = false;
};

}  // namespace tabulon
