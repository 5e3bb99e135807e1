#include "SoundMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "Fft.h"
#include "WaveResources.h"

namespace soundcheck {
namespace {

constexpr size_t kFrame = 2048;
using Complex = std::complex<double>;

std::vector<Complex> transform(std::span<const int16_t> s, size_t size)
{
    std::vector<Complex> data(size);
    for (size_t i = 0; i < s.size() && i < size; ++i)
        data[i] = s[i] / 32768.0;
    soundgen::Fft(size).forward(data);
    return data;
}

}  // namespace

std::vector<int16_t> samplesOf(std::span<const uint8_t> image)
{
    std::vector<int16_t> out;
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
    for (size_t i = 0; i < rms.size(); ++i)
        if (rms[i] >= threshold)
            last = i;
    return static_cast<double>((last + 1) * window) / kRate;
}

double fundamentalHz(std::span<const int16_t> s, double lo, double hi)
{
    // 4096 samples from 20 ms on, Hann-windowed and zero-padded for a fine bin spacing.
    constexpr size_t from = 882;
    constexpr size_t length = 4096;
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
        if (hz >= lo && hz <= hi && std::abs(data[k]) > best) {
            best = std::abs(data[k]);
            bestHz = hz;
        }
    }
    return bestHz;
}

CorrelationWindow::CorrelationWindow(std::span<const int16_t> s)
{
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
    for (size_t k = 0; k < product.size(); ++k)
        product[k] = std::conj(spectrum_[k] * std::conj(other.spectrum_[k]));
    fft.forward(product);
    double best = 0.0;
    for (const Complex& c : product)
        best = std::max(best, std::abs(c.real()) / static_cast<double>(product.size()));
    return best / std::sqrt(energy_ * other.energy_);
}

}  // namespace soundcheck
