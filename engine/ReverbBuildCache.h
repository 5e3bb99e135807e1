// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a reverb build leaves for the next one, so that a rebuild after an edit recomputes only
// what the edit changed: the lines it ran, the lines' states at checkpoints along the stream,
// and the largest double mix of every peak-scan block. Valid only while the reverb buffer
// (and a seamless loop's turns) hold exactly what that build made, for the master loop as it
// was then with the changes recorded since (EngineState::master_changes).
#pragma once

#include <cstdint>
#include <vector>

#include "mixcore.h"

namespace mixcore {

struct ReverbBuildCache {
    bool valid = false;
    std::vector<mixcore_delay_line> lines;  // as given to the build
    bool circular = false;  // built over a seamless loop's two turns
    int32_t loop_length = 0;

    // Checkpoint i holds the state (DelayLineRunner::save_state) of the lines that run in the
    // runner, at stream frame (i + 1) x interval, for every such frame inside the stream.
    int64_t interval = 0;
    size_t state_entries = 0;
    std::vector<int32_t> states;

    // Largest double mix of each peak-scan block of the loop, for the reverb weight block_amp.
    std::vector<double> block_largest;
    float block_amp = 0.0f;

    int32_t* state(int64_t checkpoint_frame) {
        return states.data() + size_t(checkpoint_frame / interval - 1) * state_entries;
    }
};

}  // namespace mixcore
