// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reverb as the main program holds it: the current preset's delay lines, whether the
// reverb is heard, its weight in the mix, and whether the engine's reverb buffer must be
// rebuilt before the loop next plays.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "absReverb.h"

namespace tabulon {

class ProgressIndicator;

class clsReverbMonitor {
public:
    bool ReverbOn() const { return ReverbOn_; }
    // A change marks the reverb for rebuilding; switching off also clears the engine's
    // reverb buffer, so an off reverb is an empty buffer.
    void setReverbOn(bool on);

    float wetvolume() const { return wetvolume_; }
    // Clamped into 0..1; below 0 or not a number gives 0.
    void setwetvolume(float volume);

    bool MasterChanged() const { return MasterChanged_; }
    void setMasterChanged(bool changed) { MasterChanged_ = changed; }

    void AddReverb(float DelayUnits, float Decay, int32_t ReverbType, int16_t iChannel, bool IsFilter,
                   bool UseUnits);
    void ClearLines() { lines_.clear(); }
    const std::vector<std::unique_ptr<absReverb>>& lines() const { return lines_; }

    // Rebuilds the engine's reverb buffer from the lines when the reverb is on, then sets
    // the reverb weight and rescales the output. UnitDelay is one tick in frames.
    void UpdateReverb(ProgressIndicator& StatusBar1, int32_t UnitDelay);

private:
    bool ReverbOn_ = false;
    float wetvolume_ = 1.0f;
    bool MasterChanged_ = false;
    std::vector<std::unique_ptr<absReverb>> lines_;
};

}  // namespace tabulon
