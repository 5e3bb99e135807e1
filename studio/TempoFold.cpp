// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempoFold.h"

#include <cmath>

namespace studio {

// Picks the loop's tempo from the host's; the three-argument form defers to the two-argument one
// unless given a valid fold.
FoldedTempo foldTempo(double host, double own) {
    // NaN would pass both range comparisons, hence isfinite.
    if (!std::isfinite(host) || host < kFollowLow || host > kFollowHigh) return {own, 0.0, true};
    if (host < kFoldLow) return {host * 2.0, 2.0, false};
    if (host > kFoldHigh) return {host * 0.5, 0.5, false};
    return {host, 1.0, false};
}

FoldedTempo foldTempo(double host, double own, double chosen) {
    const bool valid = chosen == 0.5 || chosen == 1.0 || chosen == 2.0;
    if (!valid) return foldTempo(host, own);
    if (!std::isfinite(host) || !(host > 0.0)) return {own, 0.0, true};
    // No 40-320 limit here: 30 with fold 2 gives 60.
    return {host * chosen, chosen, false};
}

}  // namespace studio
