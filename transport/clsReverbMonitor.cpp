// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clsReverbMonitor.h"

#include <cmath>
#include <vector>

#include "ProgressIndicator.h"
#include "clsReverbLine.h"
#include "mixcore.h"

namespace tabulon {

void clsReverbMonitor::setReverbOn(bool on) {
    // Only a real change raises the flag, and a repeated call with the same value leaves a pending
    // rebuild pending. The test must come before the assignment, which would make both sides
    // equal.
    if (on != ReverbOn_) MasterChanged_ = true;
    ReverbOn_ = on;
    if (!on) delay_buffer_clear();
}

void clsReverbMonitor::setwetvolume(float volume) {
    // NaN fails both range comparisons, so without its own test it would be stored as the weight.
    if (std::isnan(volume) || volume < 0.0f) volume = 0.0f;
    else if (volume > 1.0f) volume = 1.0f;
    wetvolume_ = volume;
}

void clsReverbMonitor::AddReverb(float DelayUnits, float Decay, int32_t ReverbType, int16_t iChannel,
                                 bool IsFilter, bool UseUnits) {
    auto line = std::make_unique<clsReverbLine>();
    line->Init(DelayUnits, Decay, ReverbType, iChannel, IsFilter, UseUnits);
    lines_.push_back(std::move(line));
}

void clsReverbMonitor::UpdateReverb(ProgressIndicator& StatusBar1, int32_t UnitDelay) {
    // The weight goes first: the one-pass build scans the output's peak for it as it goes.
    set_reverbamp(wetvolume_);
    if (ReverbOn_) {
        StatusBar1.Max_Let(int16_t(lines_.size() + 1), "Initializing reverb...");
        std::vector<mixcore_delay_line> described(lines_.size());
        bool all = true;
        // Stops at the first line that cannot be described, and that one line sends the whole
        // preset down the line-by-line path. With no lines, all stays true and the build gets a
        // count of 0.
        for (size_t i = 0; i < lines_.size() && all; ++i) all = lines_[i]->Describe(UnitDelay, described[i]);
        if (all) {
            delay_lines_build(described.data(), int32_t(described.size()));
            // Moves the bar as far as the other branch does: four steps for three lines.
            for (size_t i = 0; i <= lines_.size(); ++i) StatusBar1.Advance();
        } else {
            delay_buffer_clear();
            StatusBar1.Advance();
            for (const auto& line : lines_) {
                line->Apply(UnitDelay);
                StatusBar1.Advance();
            }
        }
    } else {
        // Switching off cleared the buffer already.
        StatusBar1.Max_Let(2, "Scaling output...");
        StatusBar1.Advance();
    }
    // Reached with the reverb on or off, so either way the pending change counts as handled.
    MasterChanged_ = false;
    set_scale();
    StatusBar1.Advance();
}

}  // namespace tabulon
