// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The inner loops of a delay line over contiguous values of one channel, where no value
// reads a source made in the same span.
#pragma once

#include <cstdint>
#include <type_traits>

#include "EffectKernels.h"

namespace mixcore {

// The leading multiple of eight values of echo_span done eight at a time with 256-bit
// integer instructions, when the processor has them and the gain is below 1 in magnitude
// with 1 .. 31 fraction bits; returns how many values it did (0 otherwise). Integer
// arithmetic throughout, so the values are those of ExactGain::apply bit for bit.
template <int Type>
int64_t echo_span_wide(const int32_t* source, const int32_t* master, int32_t* stage,
                       int32_t* written, int64_t n, effects::ExactGain gain);

// Each stage value takes its echo, stage[i] = trunc(source[i] x gain + stage[i]), and the
// line's new source for a later echo goes to written[i].
template <int Type, class Gain>
void echo_span(const int32_t* __restrict source, const int32_t* __restrict master,
               int32_t* __restrict stage, int32_t* __restrict written, int64_t n, Gain gain) {
    int64_t i = 0;
    if constexpr (std::is_same_v<Gain, effects::ExactGain>)
        i = echo_span_wide<Type>(source, master, stage, written, n, gain);
    for (; i < n; ++i) {
        const int32_t value = gain.apply(source[i], stage[i]);
        stage[i] = value;
        written[i] = effects::line_source<Type>(master[i], value);
    }
}

// Values the line does not reach yet: only their sources are kept.
template <int Type>
void pass_sources(const int32_t* __restrict master, const int32_t* __restrict stage,
                  int32_t* __restrict written, int64_t n) {
    for (int64_t i = 0; i < n; ++i) written[i] = effects::line_source<Type>(master[i], stage[i]);
}

}  // namespace mixcore
