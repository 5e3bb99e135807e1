// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A delay line of a reverb preset: a delay in ticks, in units of 5513 frames or in frames,
// a gain, the engine's line type and the channel it works on.
#pragma once

#include <cstdint>

#include "absReverb.h"

namespace tabulon {

class clsReverbLine : public absReverb {
public:
    void Init(float DelayUnits, float Decay, int32_t ReverbType, int16_t iChannel, bool IsFilter,
              bool UseUnits);
    void Apply(int32_t UnitDelay) override;
    bool Describe(int32_t UnitDelay, mixcore_delay_line& line) const override;

    // The delay in frames this line uses for a tick of UnitDelay frames.
    int32_t DelayFrames(int32_t UnitDelay) const;

    float DelayUnits() const { return DelayUnits_; }
    float Decay() const { return Decay_; }
    int32_t ReverbType() const { return ReverbType_; }
    int16_t iChannel() const { return iChannel_; }
    bool IsFilter() const { return IsFilter_; }
    bool UseUnits() const { return UseUnits_; }

private:
    float DelayUnits_ = 0;
    float Decay_ = 0;
    int32_t ReverbType_ = 0;
    int16_t iChannel_ = 0;
    bool IsFilter_ = false;
    bool UseUnits_ = false;
};

}  // namespace tabulon
