// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rebuild of a reverb after pastes into the master loop, from what the last build left
// (ReverbBuildCache.h): only the frames the pastes changed, and their echoes until the lines
// settle back to what they were, are computed again, and only the peak-scan blocks of changed
// frames are scanned again. Every value is the one a whole build makes, bit for bit.
//
// The lines run forward over the stream, so their values before the earliest changed frame
// stay as they were: the rebuild starts at the checkpoint before that frame, in the state kept
// there. At each later checkpoint past the change where the runner's lines are in the state
// the last build had there, their values up to the next change are as they were too; the
// last one-frame line then runs on from its new value until it meets its former values. The
// rebuild then jumps to the checkpoint before the next change, or stops.
#pragma once

#include <cstdint>

#include "ReverbBuildPlan.h"

namespace mixcore {

// Rebuilds after the pastes recorded since the last build. False when the last build left
// nothing to build on (other lines, another loop, a reverb changed in between) or a step did
// not work out: the caller then builds the whole reverb, which needs nothing of what is there.
bool rebuild_changes(EngineState& e, const ReverbBuildPlan& plan, const mixcore_delay_line* lines,
                     int32_t count);

}  // namespace mixcore
