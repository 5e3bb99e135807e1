// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The progress bar the window gives the model for long operations.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    // Starts a run of count steps with the caption; a count below 1 hides the bar.
    virtual void Max_Let(int16_t count, const std::string& caption) = 0;
    // One step done.
    virtual void Advance() = 0;
    // Whether a run is being shown.
    virtual bool Active() const = 0;
};

}  // namespace tabulon
