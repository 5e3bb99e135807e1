/* SPDX-FileCopyrightText: 2026 The Tabulon developers
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * The factors of the mix as they are now, for renderers outside the engine that form the
 * export's values themselves (other rates and depths): the output scale and the reverb
 * weight that the export and playback apply to master + reverb x weight. */
#ifndef MIXCORE_MIX_FACTORS_H
#define MIXCORE_MIX_FACTORS_H

#include "mixcore.h"

#ifdef __cplusplus
extern "C" {
#endif

MIXCORE_API float current_output_scale(void);
MIXCORE_API float current_reverb_amp(void);

#ifdef __cplusplus
}
#endif

#endif /* MIXCORE_MIX_FACTORS_H */
