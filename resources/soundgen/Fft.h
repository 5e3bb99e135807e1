// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An in-place radix-2 FFT of complex doubles, with twiddles from the deterministic sine.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace soundgen {

class Fft {
public:
    explicit Fft(size_t size);  // size: a power of two
    size_t size() const { return size_; }
    void forward(std::vector<std::complex<double>>& data) const;

private:
    size_t size_;
    std::vector<std::complex<double>> twiddles_;
    std::vector<size_t> reversed_;
};

// Magnitudes of the first size/2 + 1 bins of a Hann-windowed real frame of size() values.
class Spectrum {
public:
    explicit Spectrum(size_t size);
    size_t size() const { return fft_.size(); }
    std::vector<double> magnitudes(const double* frame) const;

private:
    Fft fft_;
    std::vector<double> window_;
};

}  // namespace soundgen
