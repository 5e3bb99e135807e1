// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoundMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "Fft.h"
#include "Filters.h"
#include "Loudness.h"
#include "WaveResources.h"

namespace soundcheck {
namespace {

// Shared by powerSpectrum and binHz, so bin numbers turn into Hz correctly only while both use it:
// 44100 / 2048 gives bins about 21.5 Hz apart.
constexpr size_t kFrame = 2048;
using Complex = std::complex<double>;

std::vector<Complex> transform(std::span<const int16_t> s, size_t size)
{
    std::vector<Complex> data(size);
    // Input longer than size is cut off, and shorter input leaves the rest at the zeros the vector
    // starts with, which is the padding CorrelationWindow relies on.
    for (size_t i = 0; i < s.size() && i < size; ++i)
        data[i] = s[i] / 32768.0;
    soundgen::Fft(size).forward(data);
    return data;
}

soundgen::Buffer asBuffer(std::span<const int16_t> s)
{
    soundgen::Buffer b(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        b[i] = s[i] / 32768.0;
    return b;
}

}  // namespace

std::vector<int16_t> samplesOf(std::span<const uint8_t> image)
{
    std::vector<int16_t> out;
    // Pairs are little-endian, and the cast restores the sign: FF FF becomes -1. The i + 1 test
    // drops an odd last byte and yields an empty result for an image with no samples.
    for (size_t i = 44; i + 1 < image.size(); i += 2)
        out.push_back(static_cast<int16_t>(image[i] | (image[i + 1] << 8)));
    return out;
}

std::vector<int16_t> samplesOf(std::string_view resourceName)
{
    return samplesOf(tabulon::findWaveResource(resourceName));
}

double peakDbfs(std::span<const int16_t> s)
{
    int peak = 0;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    // Silence counts as a peak of 1, so it reads about -90.3 dBFS instead of minus infinity. A
    // sample of -32768 gives exactly 0.
    return 20.0 * std::log10(std::max(peak, 1) / 32768.0);
}

double meanOfFullScale(std::span<const int16_t> s)
{
    double sum = 0.0;
    for (int16_t v : s)
        sum += v;
    return s.empty() ? 0.0 : sum / static_cast<double>(s.size()) / 32768.0;
}

size_t firstSampleAbove(std::span<const int16_t> s, double dbfs)
{
    // At -40 dBFS the level is 327.68, so 328 is the smallest magnitude that counts. If none does,
    // the returned size lies one past the last index.
    const double level = 32768.0 * std::pow(10.0, dbfs / 20.0);
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(static_cast<double>(s[i])) >= level)
            return i;
    return s.size();
}

double binHz() { return kRate / kFrame; }

std::vector<double> powerSpectrum(std::span<const int16_t> s)
{
    const soundgen::Spectrum spectrum(kFrame);
    std::vector<double> power(kFrame / 2 + 1, 0.0);
    std::vector<double> frame(kFrame);
    // Frames overlap by half, and those running past the end are filled with zeros so the tail
    // still counts. Powers are summed without dividing by the number of frames; the callers here
    // form ratios, where that scale cancels.
    for (size_t start = 0; start < s.size(); start += kFrame / 2) {
        for (size_t i = 0; i < kFrame; ++i)
            frame[i] = start + i < s.size() ? s[start + i] / 32768.0 : 0.0;
        const std::vector<double> mags = spectrum.magnitudes(frame.data());
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += mags[k] * mags[k];
    }
    return power;
}

double spectralCentroidHz(std::span<const int16_t> s)
{
    const std::vector<double> p = powerSpectrum(s);
    double weighted = 0.0;
    double total = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        weighted += p[k] * k * binHz();
        total += p[k];
    }
    return weighted / total;
}

double energyShareBelow(std::span<const int16_t> s, double hz)
{
    const std::vector<double> p = powerSpectrum(s);
    double below = 0.0;
    double total = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        total += p[k];
        // The limit itself is excluded: for 150 Hz, bins 0 to 6 count (up to 129.2 Hz) and bin 7
        // at 150.7 Hz does not.
        if (k * binHz() < hz)
            below += p[k];
    }
    return below / total;
}

double decaySeconds(std::span<const int16_t> s, double db)
{
    constexpr size_t window = 220;
    std::vector<double> rms;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double sum = 0.0;
        for (size_t i = at; i < at + window; ++i)
            sum += static_cast<double>(s[i]) * s[i];
        rms.push_back(std::sqrt(sum / window));
    }
    const double peak = rms.empty() ? 0.0 : *std::max_element(rms.begin(), rms.end());
    const double threshold = peak * std::pow(10.0, -db / 20.0);
    size_t last = 0;
    // Takes the last window at or above the threshold, not the first dip below it, so a late swell
    // extends the decay. With db = 40 the threshold is 1% of the peak RMS; if window 9 is the last
    // to reach it, the result is 10 * 220 / 44100, about 0.050 s.
    for (size_t i = 0; i < rms.size(); ++i)
        if (rms[i] >= threshold)
            last = i;
    return static_cast<double>((last + 1) * window) / kRate;
}

double loudnessLufs(std::span<const int16_t> s) { return soundgen::momentaryLoudnessMax(asBuffer(s)); }

double peakToLoudnessDb(std::span<const int16_t> s) { return peakDbfs(s) - loudnessLufs(s); }

double highPassLossDb(std::span<const int16_t> s, double hz)
{
    soundgen::Buffer b = asBuffer(s);
    const double before = soundgen::momentaryLoudnessMax(b);
    soundgen::Biquad filter = soundgen::Biquad::highpass(hz, 0.7071);
    for (double& v : b)
        v = filter.process(v);
    return before - soundgen::momentaryLoudnessMax(b);
}

double flatnessDb(std::span<const int16_t> s, double lo, double hi)
{
    const std::vector<double> p = powerSpectrum(s);
    double logSum = 0.0;
    double sum = 0.0;
    int count = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        const double hz = k * binHz();
        if (hz < lo || hz > hi)
            continue;
        logSum += std::log(std::max(p[k], 1e-30));
        sum += p[k];
        ++count;
    }
    // The ratio below has no meaning without bins or power, so a very low figure stands in for it.
    if (count == 0 || sum <= 0.0)
        return -300.0;
    // Geometric mean of the bin powers over their arithmetic mean, in dB. Equal powers give 0;
    // powers 1 and 100 give 10 / 50.5, about -7 dB.
    return 10.0 * (logSum / count - std::log(sum / count)) / std::log(10.0);
}

namespace {

std::vector<double> thirdOctaveLevelsDb(std::span<const int16_t> s)
{
    const std::vector<double> p = powerSpectrum(s);
    double total = 0.0;
    for (double v : p)
        total += v;
    std::vector<double> levels;
    for (int band = -15; band <= 9; ++band) {  // 50 Hz .. 16 kHz around 1 kHz
        const double centre = 1000.0 * std::pow(2.0, band / 3.0);
        // Edges lie half a band either side of the centre: 1000 Hz spans about 891 to 1122 Hz. The
        // upper edge is excluded because the next band starts there. A low band narrower than the
        // bin spacing may catch no bin and then reads the floor.
        const double lo = centre / std::pow(2.0, 1.0 / 6.0);
        const double hi = centre * std::pow(2.0, 1.0 / 6.0);
        double sum = 0.0;
        for (size_t k = 0; k < p.size(); ++k)
            if (k * binHz() >= lo && k * binHz() < hi)
                sum += p[k];
        levels.push_back(std::max(10.0 * std::log10(std::max(sum, 1e-30) / total), -60.0));
    }
    return levels;
}

}  // namespace

double spectralDistanceDb(std::span<const int16_t> a, std::span<const int16_t> b)
{
    const std::vector<double> x = thirdOctaveLevelsDb(a);
    const std::vector<double> y = thirdOctaveLevelsDb(b);
    double sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        sum += (x[i] - y[i]) * (x[i] - y[i]);
    return std::sqrt(sum / static_cast<double>(x.size()));
}

double loudestMomentSeconds(std::span<const int16_t> s)
{
    constexpr size_t window = 220;
    double best = -1.0;
    size_t bestAt = 0;
    // Windows advance by a quarter of their length, so a short burst is not split between two of
    // them. Ties keep the earliest window, and the time returned is the window's middle.
    for (size_t at = 0; at + window <= s.size(); at += window / 4) {
        double sum = 0.0;
        for (size_t i = at; i < at + window; ++i)
            sum += static_cast<double>(s[i]) * s[i];
        if (sum > best) {
            best = sum;
            bestAt = at;
        }
    }
    return static_cast<double>(bestAt + window / 2) / kRate;
}

double fundamentalHz(std::span<const int16_t> s, double lo, double hi)
{
    // 4096 samples from 20 ms on, Hann-windowed and zero-padded for a fine bin spacing.
    constexpr size_t from = 882;
    constexpr size_t length = 4096;
    // Padding to this size puts bins about 0.67 Hz apart. It refines where a peak is read, but
    // telling close tones apart still depends on the 4096 samples.
    constexpr size_t size = 65536;
    std::vector<Complex> data(size);
    for (size_t i = 0; i < length && from + i < s.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / length);
        data[i] = w * s[from + i] / 32768.0;
    }
    soundgen::Fft(size).forward(data);
    double best = 0.0;
    double bestHz = 0.0;
    for (size_t k = 0; k <= size / 2; ++k) {
        const double hz = k * kRate / size;
        // With no bin in range, or only silence there, bestHz stays 0.
        if (hz >= lo && hz <= hi && std::abs(data[k]) > best) {
            best = std::abs(data[k]);
            bestHz = hz;
        }
    }
    return bestHz;
}

CorrelationWindow::CorrelationWindow(std::span<const int16_t> s)
{
    // Trimming first keeps energy_ on the same samples as spectrum_; a longer tail counted only in
    // the energy would pull every correlation down.
    s = s.first(std::min(s.size(), kLength));
    spectrum_ = transform(s, 2 * kLength);  // room for every lag without wrap-around
    for (int16_t v : s)
        energy_ += (v / 32768.0) * (v / 32768.0);
}

double CorrelationWindow::bestLagCorrelation(const CorrelationWindow& other) const
{
    static const soundgen::Fft fft(2 * kLength);
    // The inverse transform of A * conj(B), by conjugating around the forward transform.
    std::vector<Complex> product(spectrum_.size());
    // This is the conjugate of A * conj(B), so the forward transform yields the conjugate of the
    // unscaled inverse. The final conjugation is left out because only real parts are read below.
    for (size_t k = 0; k < product.size(); ++k)
        product[k] = std::conj(spectrum_[k] * std::conj(other.spectrum_[k]));
    fft.forward(product);
    double best = 0.0;
    // The absolute value makes a polarity-inverted copy count as a match, and dividing by the size
    // supplies the inverse transform's scale.
    for (const Complex& c : product)
        best = std::max(best, std::abs(c.real()) / static_cast<double>(product.size()));
    // Dividing by the geometric mean of both energies removes level: a sound against itself gives
    // 1, also when one copy is merely quieter.
    return best / std::sqrt(energy_ * other.energy_);
}

}  // namespace soundcheck
