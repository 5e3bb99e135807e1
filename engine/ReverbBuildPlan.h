// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What one reverb build runs: the stream (the loop, or a seamless loop's two turns), the lines
// the runner takes, and a last one-frame feedback line (every preset ends with one) that runs
// apart from the runner, in lanes over long stretches (OneFrameLanes.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "DelayLineRunner.h"
#include "EngineState.h"
#include "mixcore.h"

namespace mixcore {

struct FrameRange {
    int64_t from;
    int64_t to;
};

struct ReverbBuildPlan {
    std::vector<mixcore_delay_line> runner_lines;
    std::optional<mixcore_delay_line> last;
    bool circular = false;
    int64_t loop_frames = 0;
    int64_t stream_frames = 0;
    const int32_t* master = nullptr;
    int32_t* stream = nullptr;

    // Runs the runner on from its position to stream frame `to`, writing the frames from its
    // position on to `out` (null: into the stream). Stream frame n reads loop frame n modulo
    // the loop's length.
    void feed(DelayLineRunner& runner, int64_t to, int32_t* out = nullptr) const {
        const int64_t start = runner.position();
        for (int64_t from = start; from < to; from = runner.position()) {
            const int64_t at = from % loop_frames;
            int32_t* target = out != nullptr ? out + 2 * (from - start) : stream + 2 * from;
            runner.advance(master + 2 * at, nullptr, target, std::min(to - from, loop_frames - at));
        }
    }
};

// The plan of a build over the engine's loop; circular: over two turns (held by the caller).
ReverbBuildPlan plan_build(const EngineState& e, bool circular, const mixcore_delay_line* lines,
                           int32_t count);

// Runs the plan's last line over stream frames [from, to) in place, from the value before
// `from` (frame 0 is kept as it is). False when its lanes could not settle.
bool run_last_line(EngineState& e, const ReverbBuildPlan& plan, int64_t from, int64_t to);

}  // namespace mixcore
