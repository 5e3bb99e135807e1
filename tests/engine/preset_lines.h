// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The nine delay lines of the largest reverb preset at 80 beats per minute, the smoothing
// line last: the lines the reverb build tests run.
#pragma once

#include <vector>

#include "mixcore.h"

using Lines = std::vector<mixcore_delay_line>;

inline const Lines kMultipleDelay = {
    {5568, 0.40f, 0, 0},   {5458, 0.41f, 0, 1},  {11191, 0.22f, 0, 0}, {10861, 0.215f, 0, 1},
    {16760, 0.15f, 0, 0},  {16484, 0.16f, 0, 1}, {8380, 0.05f, 0, 0},  {8159, 0.052f, 0, 1},
    {1, 0.95f, 2, 2},
};
