// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReverbPresets.h"

#include "clsReverbMonitor.h"
#include "mixcore.h"

namespace tabulon {

namespace {

// One row of a preset table, its fields in the order addLines passes them to AddReverb. In
// clsReverbLine's terms, IsFilter makes DelayUnits a count of frames; otherwise UseUnits chooses
// between ticks and units of 5513 frames. Channel 2 stands for both channels.
struct LineValues {
    float DelayUnits;
    float Decay;
    int32_t ReverbType;
    int16_t iChannel;
    bool IsFilter;
    bool UseUnits;
};

// Steady-state gain 1 / (1 - 0.95) = 20: the wet volumes below are small to match.
constexpr LineValues kSmoothing{1.0f, 0.95f, 2, 2, true, true};

// At 5000 frames a tick, the echoes fall at 5050 frames on channel 0 and 4950 on channel 1.
constexpr LineValues kOneTick[] = {
    {1.01f, 0.41f, 0, 0, false, true},
    {0.99f, 0.39f, 0, 1, false, true},
    kSmoothing,
};
constexpr LineValues kThreeTicks[] = {
    {3.05f, 0.31f, 0, 0, false, true},
    {2.97f, 0.29f, 0, 1, false, true},
    kSmoothing,
};
// Delays in units of 5513 frames, so this preset does not follow the tempo.
constexpr LineValues kMultiple[] = {
    {1.01f, 0.40f, 0, 0, false, false},  {0.99f, 0.41f, 0, 1, false, false},
    {2.03f, 0.22f, 0, 0, false, false},  {1.97f, 0.215f, 0, 1, false, false},
    {3.04f, 0.15f, 0, 0, false, false},  {2.99f, 0.16f, 0, 1, false, false},
    {1.52f, 0.05f, 0, 0, false, false},  {1.48f, 0.052f, 0, 1, false, false},
    kSmoothing,
};

// N is deduced from the table, so tables of different lengths are added whole and in order.
template <size_t N>
void addLines(clsReverbMonitor& monitor, const LineValues (&lines)[N]) {
    for (const LineValues& v : lines)
        monitor.AddReverb(v.DelayUnits, v.Decay, v.ReverbType, v.iChannel, v.IsFilter, v.UseUnits);
}

}  // namespace

std::string ReverbPresetCaption(int16_t index) {
    switch (index) {
        case 0: return "1 Tick Delay";
        case 1: return "3 Tick Delay";
        case 2: return "Multiple Delay";
        default: return "";
    }
}

void SetReverbPreset(clsReverbMonitor& monitor, int16_t index) {
    monitor.ClearLines();
    switch (index) {
        case 0:
            addLines(monitor, kOneTick);
            // Times the smoothing line's gain of 20 this makes 1.0; the other presets reach 1.1
            // and 0.5.
            monitor.setwetvolume(0.05f);
            break;
        case 1:
            addLines(monitor, kThreeTicks);
            monitor.setwetvolume(0.055f);
            break;
        case 2:
            addLines(monitor, kMultiple);
            monitor.setwetvolume(0.025f);
            break;
        default:
            break;
    }
    // This runs for unknown indexes too. The new lines are only listed so far; their echoes enter
    // the buffer at the next rebuild.
    delay_buffer_clear();
}

// Switching off ignores index and leaves the monitor's lines and wet volume as they were. The
// change is flagged in both cases, as the buffer must be rebuilt either way.
void SelectReverb(clsReverbMonitor& monitor, bool reverbOn, int16_t index) {
    if (reverbOn) SetReverbPreset(monitor, index);
    monitor.setMasterChanged(true);
    monitor.setReverbOn(reverbOn);
}

}  // namespace tabulon
