// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which kind of percussion a layer plays, for the metric habits of guided proposals. A
// built-in sound is known by its key; an imported sound is judged by how bright and how long
// it sounds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tabulon {

class clsTrack;

enum class InstrumentFamily { Kick, Snare, Hihat, Other };

// The family of a built-in instrument key (blanks around it ignored, letter case too);
// Other for a key that is not built in.
InstrumentFamily familyOfKey(std::string_view key);

// What a sample sounds like: brightness as the frequency in Hz of the sine whose mean squared
// step from one frame to the next, relative to its mean square, equals the sample's; length
// as the seconds until the sound stays below 1/100 of its peak.
struct SoundMeasure {
    double brightnessHz = 0.0;
    double lengthSeconds = 0.0;
};
SoundMeasure measureSound(const std::vector<int16_t>& samples, int channels);

// The family of a sound from its measures: dark sounds are kicks, bright short ones hihats,
// noisy mid-bright short ones snares, everything else other percussion.
InstrumentFamily familyOfSound(const SoundMeasure& measure);

// A layer's family: by key for a built-in sound, by measure for an imported one.
InstrumentFamily familyOfLayer(const clsTrack& layer);

}  // namespace tabulon
