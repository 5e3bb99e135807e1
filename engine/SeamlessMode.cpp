// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The seamless-loop mode: an explicit engine state, set only through the C interface.
#include "EngineState.h"
#include "ReverbTurns.h"

using mixcore::engine;

extern "C" {

uint8_t set_seamless_loop(uint8_t flag) {
    auto& e = engine();
    const bool on = flag != 0;
    if (e.seamless != on) {
        // The reverb built so far stays as it is; the next build runs in the new mode.
        mixcore::settle_turns(e);
        mixcore::release_turns(e);
    }
    e.seamless = on;
    return seamless_loop();
}

uint8_t seamless_loop(void) { return engine().seamless ? 1 : 0; }

}  // extern "C"
