// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The three reverb presets: echo lines that differ slightly between left and right, ending
// with a one-frame feedback line on both channels that smooths the echoes.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

class clsReverbMonitor;

constexpr int16_t kReverbPresetCount = 3;

// The menu caption of preset index ("1 Tick Delay", "3 Tick Delay", "Multiple Delay");
// empty for an index outside 0..2.
std::string ReverbPresetCaption(int16_t index);

// Replaces the monitor's lines by those of preset index and sets its wet volume, then
// clears the engine's reverb buffer. An index other than 0, 1, 2 adds no line and keeps
// the volume.
void SetReverbPreset(clsReverbMonitor& monitor, int16_t index);

// What choosing the reverb does to the monitor: preset index switched on (its lines and
// wet volume), or the reverb switched off (an empty reverb buffer). Either way the reverb
// is rebuilt before the loop next plays.
void SelectReverb(clsReverbMonitor& monitor, bool reverbOn, int16_t index);

}  // namespace tabulon
