// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Studio formats of the CD-quality export: the loop at 44100, 48000 or 96000 Hz, in 16 or
// 24 bits, one or more passes after another. The engine's mix (master + reverb x weight,
// times the output scale) is taken in extended precision; another rate comes from
// libsamplerate run round the loop (the loop's end feeds its start and its start its end),
// so the file still loops without a join. 16-bit values at 44100 Hz are truncated toward
// zero as the engine's export does, so each pass holds the engine's own one-pass values;
// resampled or 24-bit values are rounded half to even. A loop that is not seamless fades
// over its last 441 frames at 44100 Hz (as many milliseconds at another rate), once, at
// the end of the last pass.
//
// The low quality (mono, 22050 Hz, 8 bits) is rendered band-limited here: the mono mix is
// resampled with libsamplerate's low-pass instead of keeping every second frame, and
// triangular (TPDF) dither of one 8-bit step from a fixed seed goes before the rounding to
// 8 bits, so the file has no aliases and no offset. The engine's own export of that format
// (renderExport) keeps its values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WavExport.h"

namespace tabulon {

// Checks options: a rate, depth and number of passes the export offers, and a studio
// format only with CD quality. Returns an empty text when they are valid, otherwise what
// is wrong ("the rate must be 44100, 48000 or 96000 Hz").
std::string renderOptionsProblem(const RenderOptions& options);

// Size in bytes of the image renderImage gives for the current loop (44 without a loop);
// -1 when it would not fit a WAV file.
int64_t renderImageSize(const RenderOptions& options);

// The WAV image of the current loop and reverb in the options' format: the engine's own
// image for CD quality in one pass at 44100 Hz, 16 bits, the band-limited low quality, the
// studio rendering otherwise. Throws std::invalid_argument for
// options renderOptionsProblem rejects, std::length_error for a file too large for WAV and
// std::bad_alloc when memory runs out.
std::vector<uint8_t> renderImage(const RenderOptions& options);

}  // namespace tabulon
