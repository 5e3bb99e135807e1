// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EngineState.h"

namespace mixcore {

EngineState& engine() {
    static EngineState state;
    return state;
}

}  // namespace mixcore
