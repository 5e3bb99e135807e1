// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Fft.h"

#include <cmath>
#include <utility>

#include "DetMath.h"

namespace soundgen {

// Builds the tables that forward only reads, so one object can transform many frames. Both the bit
// reversal and the halving stages rely on size being a power of two.
Fft::Fft(size_t size) : size_(size), twiddles_(size / 2), reversed_(size)
{
    for (size_t k = 0; k < size / 2; ++k) {
        // The minus sign makes this the forward transform. Half a circle is enough, because the
        // other half is the same values negated, which the butterfly covers with a - wb.
        const double turns = -static_cast<double>(k) / static_cast<double>(size);
        twiddles_[k] = {cosTurns(turns), sinTurns(turns)};
    }
    size_t bits = 0;
    while ((size_t{1} << bits) < size)
        ++bits;
    // Reverses the low bits of each index: with size 8, 1 (001) maps to 4 (100).
    for (size_t i = 0; i < size; ++i) {
        size_t r = 0;
        for (size_t b = 0; b < bits; ++b)
            if (i & (size_t{1} << b))
                r |= size_t{1} << (bits - 1 - b);
        reversed_[i] = r;
    }
}

// Works in place and unscaled: a constant 1 leaves size in bin 0. data must hold at least size_
// values.
void Fft::forward(std::vector<std::complex<double>>& data) const
{
    // Swaps each pair once; without the test the second visit would undo the first.
    for (size_t i = 0; i < size_; ++i)
        if (i < reversed_[i])
            std::swap(data[i], data[reversed_[i]]);
    for (size_t len = 2; len <= size_; len *= 2) {
        // Shorter stages stride through the shared table: size 8 with len 4 uses entries 0 and 2.
        const size_t step = size_ / len;
        for (size_t start = 0; start < size_; start += len) {
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = twiddles_[k * step];
                const std::complex<double> a = data[start + k];
                const std::complex<double> b = data[start + k + len / 2];
                // Written out so that no library complex multiply is involved.
                const std::complex<double> wb{w.real() * b.real() - w.imag() * b.imag(),
                                              w.real() * b.imag() + w.imag() * b.real()};
                data[start + k] = a + wb;
                data[start + k + len / 2] = a - wb;
            }
        }
    }
}

Spectrum::Spectrum(size_t size) : fft_(size), window_(size)
{
    // Dividing by size, not size - 1, makes the window periodic: size 4 gives 0, 0.5, 1, 0.5.
    for (size_t i = 0; i < size; ++i)
        window_[i] = 0.5 - 0.5 * cosTurns(static_cast<double>(i) / static_cast<double>(size));
}

std::vector<double> Spectrum::magnitudes(const double* frame) const
{
    const size_t n = fft_.size();
    std::vector<std::complex<double>> data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = {frame[i] * window_[i], 0.0};
    fft_.forward(data);
    std::vector<double> mags(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        mags[k] = std::sqrt(data[k].real() * data[k].real() + data[k].imag() * data[k].imag());
    return mags;
}

}  // namespace soundgen
