// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A reverb line of one frame's delay that feeds on its own output (type 2), run over a whole
// stream of interleaved stereo values in place: on each channel it works on,
//     value[t] = trunc(value[t - 1] x gain + input[t])   for t >= 1 (frame 0 is kept).
// Each value waits for the one before, so run value after value the processor idles through
// the latency of every multiply. Here the stream is cut into lanes that run side by side: a
// lane after the first starts from a guess of the value before it, warmed up over the frames
// ahead of its start. The line forgets its past (a gain below 1 shrinks any difference and
// truncation then makes it vanish), so two runs that meet on one value agree from there on.
// Once all lanes are done, each lane's guess is checked against the true value its left
// neighbour ended on; a wrong guess is put right value by value from the lane's kept input
// until the corrected run meets the speculative one. The result is the plain recurrence's,
// bit for bit, or the call reports that a guess did not settle in time.
#pragma once

#include <cstdint>

#include "LargeArray.h"
#include "mixcore.h"

namespace mixcore {

// Whether one_frame_lanes takes this line: delay 1, type 2, channel 0, 1 or 2 (both).
bool one_frame_lanes_fit(const mixcore_delay_line& line);

// Runs the line over frames [0, frames) of `values` (2 x frames entries) in place. Returns
// false when a lane's guess did not meet the true run within the input kept for it; the
// values are then undefined and the caller must build them another way. Short streams run
// value after value. The input for corrections is kept in `kept` (mapped when missing,
// never cleared: a kept value is only read after it was copied in; repeated builds reuse its
// pages). May throw std::bad_alloc (before touching the values).
bool one_frame_lanes(int32_t* values, int64_t frames, const mixcore_delay_line& line,
                     LargeArray<int32_t>& kept);

}  // namespace mixcore
