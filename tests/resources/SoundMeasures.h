// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measurements of the built-in sounds, from their WAV images: levels, timing, and
// spectral figures (power spectrum, centroid, fundamental, best-lag correlation).
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace soundcheck {

constexpr double kRate = 44100.0;

// The 16-bit samples after the canonical 44-byte header.
std::vector<int16_t> samplesOf(std::span<const uint8_t> image);
std::vector<int16_t> samplesOf(std::string_view resourceName);

double peakDbfs(std::span<const int16_t> s);
double meanOfFullScale(std::span<const int16_t> s);
// Index of the first sample at or above the given level.
size_t firstSampleAbove(std::span<const int16_t> s, double dbfs);

// Average power spectrum (Hann frames of 2048, half overlap), bin k at k * 44100 / 2048 Hz.
std::vector<double> powerSpectrum(std::span<const int16_t> s);
double binHz();
double spectralCentroidHz(std::span<const int16_t> s);
double energyShareBelow(std::span<const int16_t> s, double hz);

// Time from the start until the level (RMS over 5 ms) has fallen db below its peak.
double decaySeconds(std::span<const int16_t> s, double db);

// Loudness as broadcasting measures it (K-weighted, loudest 400 ms window), in LUFS, and
// how far the sample peak stands above it: dense sounds sit near 6 dB, real kicks 13-23.
double loudnessLufs(std::span<const int16_t> s);
double peakToLoudnessDb(std::span<const int16_t> s);
// How much quieter the sound gets through a 150 Hz high-pass (a small speaker), in dB.
double highPassLossDb(std::span<const int16_t> s, double hz);
// Spectral flatness between lo and hi Hz in dB: 0 for white noise, far below for tones.
double flatnessDb(std::span<const int16_t> s, double lo, double hi);

// How far apart two sounds are in spectrum: the RMS difference, in dB, of their third-
// octave band levels from 50 Hz to 16 kHz, each relative to the sound's total power and
// floored 60 dB below it. Different hats lie tens of dB apart, a copy near 0.
double spectralDistanceDb(std::span<const int16_t> a, std::span<const int16_t> b);

// Time of the loudest 5 ms of the sound, in seconds.
double loudestMomentSeconds(std::span<const int16_t> s);

// The strongest spectral peak between lo and hi Hz, measured after the attack.
double fundamentalHz(std::span<const int16_t> s, double lo, double hi);

// The first 16384 samples of a sound, transformed once for correlating with others.
class CorrelationWindow {
public:
    static constexpr size_t kLength = 16384;
    explicit CorrelationWindow(std::span<const int16_t> s);
    // Largest normalised cross-correlation with other over all lags.
    double bestLagCorrelation(const CorrelationWindow& other) const;

private:
    std::vector<std::complex<double>> spectrum_;
    double energy_ = 0.0;
};

}  // namespace soundcheck
