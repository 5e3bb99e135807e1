// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReverbTurns.h"

#include <algorithm>
#include <new>

namespace mixcore {

namespace {

// Keeps a buffer already held and allocates just what is absent, so the caller ends with both
// buffers or neither.
bool allocate_turns(EngineState& e) {
    const size_t entries = 2 * size_t(e.loop_length);
    if (!e.turns_master) e.turns_master = large_zeroed<int32_t>(entries);
    if (!e.turns_reverb) e.turns_reverb = large_zeroed<int32_t>(entries);
    if (e.turns_master && e.turns_reverb) return true;
    // line_buffers tests turns_reverb alone, so a reverb buffer must not stay behind without its
    // master.
    release_turns(e);
    return false;
}

void copy_master_twice(EngineState& e) {
    const int32_t* master = e.master_buffer.get();
    std::copy_n(master, e.loop_length, e.turns_master.get());
    std::copy_n(master, e.loop_length, e.turns_master.get() + e.loop_length);
    e.turns_master_stale = false;
}

}  // namespace

bool begin_turns(EngineState& e) {
    if (!e.master_buffer || !e.reverb_buffer || e.loop_length <= 0 || !allocate_turns(e)) return false;
    copy_master_twice(e);
    forget_reverb_build(e);
    // Turns held since an earlier build still carry its echoes.
    std::fill_n(e.turns_reverb.get(), 2 * size_t(e.loop_length), 0);
    e.turns_pending = false;  // the reverb buffer is cleared alongside
    return true;
}

bool hold_turns(EngineState& e) {
    return e.master_buffer && e.reverb_buffer && e.loop_length > 0 && allocate_turns(e);
}

LineBuffers line_buffers(EngineState& e) {
    if (!e.master_buffer || !e.reverb_buffer || e.loop_length <= 0) return {};
    // Turns already held are reused with their echoes, so successive lines add to one build; if
    // begin_turns fails, control falls through to the loop's own buffers.
    if (e.seamless && (e.turns_reverb || begin_turns(e))) {
        if (e.turns_master_stale) copy_master_twice(e);
        e.turns_pending = true;
        return {e.turns_reverb.get(), e.turns_master.get(), 2 * int64_t(e.loop_length)};
    }
    return {e.reverb_buffer.get(), e.master_buffer.get(), e.loop_length};
}

void settle_turns(EngineState& e) {
    if (!e.turns_pending || !e.turns_reverb || !e.reverb_buffer) return;
    // With a loop_length of 1000, entries 1000 to 1999 land in 0 to 999.
    std::copy_n(e.turns_reverb.get() + e.loop_length, e.loop_length, e.reverb_buffer.get());
    e.turns_pending = false;
}

// A second turn still pending is dropped, so a caller that wants it runs settle_turns first, as
// set_seamless_loop does.
void release_turns(EngineState& e) {
    forget_reverb_build(e);
    e.turns_master.reset();
    e.turns_reverb.reset();
    e.turns_pending = false;
    // Turns allocated later hold no master yet; this makes line_buffers copy it.
    e.turns_master_stale = true;
}

}  // namespace mixcore
