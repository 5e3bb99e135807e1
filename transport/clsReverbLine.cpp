// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clsReverbLine.h"

#include <cmath>

#include "mixcore.h"

namespace tabulon {

// The values are stored unchecked; frames are worked out only when a tick length is known.
void clsReverbLine::Init(float DelayUnits, float Decay, int32_t ReverbType, int16_t iChannel,
                         bool IsFilter, bool UseUnits) {
    DelayUnits_ = DelayUnits;
    Decay_ = Decay;
    ReverbType_ = ReverbType;
    iChannel_ = iChannel;
    IsFilter_ = IsFilter;
    UseUnits_ = UseUnits;
}

// IsFilter is tested first and overrides UseUnits, so a filter's delay never follows the tempo.
// Without either, 1.52 units make 8379.76, hence 8380 frames.
int32_t clsReverbLine::DelayFrames(int32_t UnitDelay) const {
    double x;
    if (IsFilter_) x = double(DelayUnits_);
    else if (UseUnits_) x = double(DelayUnits_) * double(UnitDelay);
    else x = double(DelayUnits_) * 5513.0;
    // Nearest integer, ties to even (the default rounding mode).
    return int32_t(std::nearbyint(x));
}

// Channel 2 feeds both channels in one call; other values name a single channel.
void clsReverbLine::Apply(int32_t UnitDelay) {
    int32_t delay = DelayFrames(UnitDelay);
    if (iChannel_ == 2) delay_line_execute(delay, Decay_, ReverbType_);
    else delay_line_channel(delay, Decay_, ReverbType_, iChannel_);
}

// Uses the same DelayFrames as Apply, so both ways of building give the line the same delay.
bool clsReverbLine::Describe(int32_t UnitDelay, mixcore_delay_line& line) const {
    line = {DelayFrames(UnitDelay), Decay_, ReverbType_, iChannel_};
    return true;
}

}  // namespace tabulon
