// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The effect chain that turns a layer's loaded sample into the sample its notes paste:
// distortion, smoothing, chorus and length (in that order) on the kept part of the sound,
// in double, written back normalised to 90 % of full scale. The parameters come from the
// layer's SoundShape through the functions below, which are the whole meaning of the four
// fields.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "SoundShape.h"

namespace tabulon {

// Length: the kept part's end fades to silence over its last fifth, at least 5 ms, along a
// raised cosine, which leaves the sound with no slope where the fade begins (no click).
constexpr int32_t kFadeDivisor = 5;
constexpr int32_t kMinFadeFrames = 221;  // 5 ms at 44100 frames per second, rounded up
// Distortion: exponent 1 + Distortion / 25 (5 at 100).
constexpr double kDistortionDivisor = 25.0;
// NoiseReduction: the one-pole smoothing y = (1 - p) x + p y[n-1] over every frame (from
// silence before the first), run kSmoothingPasses times, with the pole
// p = kSmoothingMaxPole x (1 - (1 - v / 100)^2).
constexpr int kSmoothingPasses = 2;
constexpr double kSmoothingMaxPole = 0.94;
// Chorus: two delay taps of the sound, each with its own delay and its own slow swing
// around it of up to kChorusMaxDepth frames, with a gain of up to kChorusMaxGain; depth and
// gain grow in proportion to the value. The left channel adds the first tap and takes away
// the second, the right does the opposite, so a mono sound comes out wide (stereo) while
// the two channels' sum is the dry sound.
struct ChorusVoice {
    int32_t delay;  // frames
    float rate;     // Hz
    float phase;    // periods
};
constexpr std::array<ChorusVoice, 2> kChorusVoices{{{485, 0.7f, 0.0f}, {750, 1.1f, 0.5f}}};  // 11 and 17 ms
constexpr double kChorusMaxDepth = 44.0;  // 1 ms
constexpr double kChorusMaxGain = 0.45;

// The engine's arguments for each effect, from the (clamped) values.
struct SmoothingCoefficients {
    float a, b, c;
};
struct ChorusTap {
    int32_t delay;
    float gain, rate, depth, phase;
};
float distortionExponent(int16_t distortion);
SmoothingCoefficients smoothingCoefficients(int16_t noiseReduction);
std::array<ChorusTap, 2> chorusTaps(int16_t chorus);
// Frames kept of a sound of `frames` frames (at least 1 of a sound that has any), and the
// frames of the fade at its end (never more than are kept).
int32_t keptFrames(int32_t frames, int16_t length);
int32_t fadeFrames(int32_t kept);

// Channels of the shaped copy of a sample of `channels` channels: two once the chorus is on.
int16_t shapedChannels(int16_t channels, const SoundShape& shape);

// The shaped copy of a prepared sample (interleaved when stereo), with shapedChannels
// channels. A plain shape returns the values unchanged; otherwise the result holds the
// kept frames, normalised.
std::vector<int16_t> shapeSample(const std::vector<int16_t>& values, int16_t channels, const SoundShape& shape);

}  // namespace tabulon
