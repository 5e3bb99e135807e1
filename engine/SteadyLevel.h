/* SPDX-FileCopyrightText: 2026 The Tabulon developers
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Steady level: a master gain that does not follow the loop's loudest moment, so that a
 * note added, removed or changed leaves every other note at its level, and a peak limiter
 * that looks ahead round the loop so that a loud moment never clips.
 *
 * With a reference level R above 0 the output scale is 0.9 x 32768 / R (a sound whose
 * peak is R plays at 90 % of full scale, as the loudest moment does in peak mode). Every
 * frame whose scaled value would pass the ceiling (1 dB below full scale, room for the
 * peaks between samples) gets a gain that brings it to the ceiling; each such gain is
 * reached over the 66 frames (1.5 ms) before the frame, along a straight line, and let go
 * after it at most 1/4410 a frame (a 6 dB cut within 50 ms); the gains run round the
 * loop, so a peak near its start is
 * prepared at its end. Frames far from a loud moment keep gain 1: the rest is untouched.
 * With R = 0 (the default) the output scale follows the peak as before and nothing is
 * limited. */
#ifndef MIXCORE_STEADY_LEVEL_H
#define MIXCORE_STEADY_LEVEL_H

#include "mixcore.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the reference level (0: peak mode, the default); the scale and the limiter follow
 * at the next set_scale (play start, export). Negative values count as 0. */
MIXCORE_API void set_level_reference(int32_t reference);
MIXCORE_API int32_t level_reference(void);
/* The deepest cut of the limiter at the last set_scale, in dB (0 when it does nothing). */
MIXCORE_API float limiter_cut_db(void);
/* The limiter's cut in dB at a loop frame (0 outside the loop or when it does nothing). */
MIXCORE_API float limiter_cut_at(int32_t frame);
/* Copies up to capacity per-frame gains of the limiter into dest; returns the frames it
 * holds (0 when it does nothing: every gain is then 1). */
MIXCORE_API int32_t copy_limiter_gains(float* dest, int32_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* MIXCORE_STEADY_LEVEL_H */
