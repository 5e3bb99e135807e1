// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The circular reverb of a seamless loop: the delay lines run over two turns of the loop
// (the master loop twice over) and the second turn is kept as the reverb buffer, so that
// the echoes of the loop's last notes are heard at its start as in steady playing. Exact:
// the lines run their ordinary integer passes, on a buffer twice as long.
#pragma once

#include <cstdint>

#include "EngineState.h"

namespace mixcore {

// What a reverb line runs over: the loop's own buffers, or in seamless mode the two turns.
struct LineBuffers {
    int32_t* reverb = nullptr;
    const int32_t* master = nullptr;
    int64_t length = 0;  // entries of each
};

// The buffers the lines run over now (no buffers: length 0). In seamless mode this starts
// a build of silent turns when none has started, refreshes the master's two turns after a
// paste, and marks the reverb buffer for settling.
LineBuffers line_buffers(EngineState& e);

// A new seamless build: silent turns over the master loop twice over. Returns false when
// no memory is left for the turns; the lines then run over the loop as written.
bool begin_turns(EngineState& e);

// Makes sure turns are held (their contents undefined when new; the master's two turns are
// then marked stale), for a build that writes every entry of the reverb's turns itself.
// Returns false when no memory is left for them.
bool hold_turns(EngineState& e);

// Copies the second turn into the reverb buffer when lines have run since the last copy.
// Every reader of the reverb buffer calls it first (set_scale, copy_reverb_buffer).
void settle_turns(EngineState& e);

// Lets go of the turns (the loop's buffers or the mode changed).
void release_turns(EngineState& e);

}  // namespace mixcore
