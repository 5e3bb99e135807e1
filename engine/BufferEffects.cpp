// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The smoothing filter and the distortion applied directly to a caller's buffer.
#include "EffectKernels.h"
#include "SinglePrecision.h"
#include "mixcore.h"

using mixcore::effects::distort_value;
using mixcore::effects::smooth_recursive;
using mixcore::effects::truncate_toward_zero;

extern "C" {

void filter_buffer(int32_t* values, int32_t count, float a, float b, float c) {
    if (values == nullptr || count <= 6) return;
    smooth_recursive(values, count / 2, 2, a, b, c);
}

// The peak stays a 32-bit value: a buffer holding -32768 has peak 32768, which a 16-bit
// peak would turn into -32768 and with it flip the curve and overflow every value.
void distort_buffer(int16_t* values, int32_t count, float exponent) {
    if (values == nullptr || count <= 0) return;
    const int32_t peak = find_buffer_max(values, count);
    if (peak == 0) return;
    const double p = mixcore::to_single(double(peak));
    for (int32_t i = 0; i < count; ++i)
        values[i] = static_cast<int16_t>(
            truncate_toward_zero(distort_value(values[i], p, double{exponent})));
}

}  // extern "C"
