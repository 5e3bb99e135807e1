// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One contribution to the reverb buffer: a line that adds itself when the reverb is rebuilt.
#pragma once

#include <cstdint>

#include "mixcore.h"

namespace tabulon {

class absReverb {
public:
    virtual ~absReverb() = default;
    // Adds this line's echoes to the engine's reverb buffer; UnitDelay is one tick in frames.
    virtual void Apply(int32_t UnitDelay) = 0;
    // The engine's description of the line, for building a whole list in one pass; false
    // when the line is no plain delay line (the list is then applied line by line).
    virtual bool Describe(int32_t UnitDelay, mixcore_delay_line& line) const {
        (void)UnitDelay;
        (void)line;
        return false;
    }
};

}  // namespace tabulon
