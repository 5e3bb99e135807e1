// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Playback internals shared with the buffer code of the engine.
#pragma once

namespace mixcore {

// Fills the loop's output format and points both loop chunk headers at their chunk
// buffers. Called by alloc_buffers once the chunk buffers exist.
void setup_loop_headers();

// Undoes the platform's preparation of the two loop chunk headers, where still prepared.
// Called by free_buffers before the chunk buffers go away.
void unprepare_loop_headers();

}  // namespace mixcore
