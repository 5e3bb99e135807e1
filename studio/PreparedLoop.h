// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A loop ready for a host's audio thread: one pass at the host's rate, read at any
// fractional frame, and its notes at their places in loop beats. Every host adapter (JACK
// client, plugin) plays the same data in the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace studio {

// One MIDI message of the loop at its place in loop beats.
struct LoopMidiEvent {
    double beat = 0;
    uint8_t size = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

struct PreparedLoop {
    std::vector<float> frames;  // interleaved left, right
    double beats = 0;           // the pass's length in beats
    double own_bpm = 0;         // the rhythm's tempo, played when the host gives none
    std::vector<LoopMidiEvent> events;  // in beat order
};

// The loop's value at fractional frame `at` of a pass of n frames, channel c: a cubic
// Hermite curve through the four frames around it, wrapping round the join. At a whole
// frame it is that frame's value exactly.
float sampleAt(const std::vector<float>& frames, size_t n, double at, int c);

// The position in frames of the pass that a loop beat falls on.
double frameOf(const PreparedLoop& loop, double beat);

}  // namespace studio
