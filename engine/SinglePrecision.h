// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Rounding to single precision that no optimiser can take away.
//
// Wherever a value is rounded to single precision (a gain, a scale, a volume stored as a
// 32-bit float), the rounding is part of the result: 99.9999999999 rounds to 100.0f, and a
// 16-bit value times 100.0 is an exact integer where the unrounded product truncates one
// lower. An optimiser must therefore never fold a double -> float -> double round trip into
// nothing, yet some do: GCC 12's SLP vectoriser drops the pair of conversions when two such
// expressions stand side by side, at -O2 and -O3. to_single() hides the rounded value behind
// an empty asm statement that claims to change it, so the compiler has to produce the float
// and can assume nothing about it afterwards. The cost is nothing beyond the conversion.
//
// Header only, free of exceptions and of the rest of the engine, so the engine and everything
// above it (model, transport, files, evolution) share the same rounding.
#pragma once

namespace mixcore {

// x rounded to the nearest float (ties to even), exactly once, whatever the optimisation.
[[nodiscard]] inline float to_single(double x) noexcept {
    float f = static_cast<float>(x);
#if defined(__GNUC__) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
    __asm__("" : "+x"(f));  // f lives in an SSE register, opaque to the optimiser
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__("" : "+w"(f));  // the same for an AArch64 floating-point register
#else
    volatile float stored = f;  // a volatile store and load cannot be elided either
    f = stored;
#endif
    return f;
}

}  // namespace mixcore
