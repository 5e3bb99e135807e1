// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The rhythm's swing as the window holds it: read from the notes of every layer, and set on
// every layer at once, the notes moving in the loop and the loop display marking them.
#pragma once

#include <cstdint>

namespace tabulon {

class WindowHost;

// The swing the properties dialog shows, 0..50 %: the notes' swing, or the one chosen for
// the rhythm while no note sounds on an off-tick.
int16_t CurrentSwing(WindowHost& host);

// Gives every note on an off-tick the swing and every other note no feel, as one change of
// the loop (stopped and restarted if it played) and of the document; nothing happens when
// no note changes or the rhythm cannot swing. The swing is kept as the rhythm's chosen one.
void SetSwing(WindowHost& host, int16_t percent);

}  // namespace tabulon
