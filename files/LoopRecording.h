// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The record command's work: one pass of the loop as the user hears it, written as a WAV
// file that replaces any file of that name only once it is complete.
#pragma once

#include <cstdint>
#include <string>

#include "WavExport.h"

namespace tabulon {

class ProgressIndicator;
class clsReverbMonitor;

// Rebuilds the reverb first when a change has made it stale (a change made while the loop
// was stopped is otherwise only heard in the reverb at the next start), so the file always
// matches what playing the loop sounds like. Then renders the loop into an image of exactly
// exportSize (quality) bytes and writes it to path, reporting three steps
// "Exporting Rhythm..." on StatusBar. UnitDelay is one tick in frames. Throws
// std::runtime_error naming path and the cause when the file cannot be written; path is
// then untouched and StatusBar hidden.
void RecordLoop(const std::string& path, ExportQuality quality, clsReverbMonitor& reverb, int32_t UnitDelay,
                ProgressIndicator& StatusBar);
// The same in any format the options give (see StudioExport.h; the low quality is the
// band-limited one there, not the engine's); invalid options throw
// std::invalid_argument before anything is written.
void RecordLoop(const std::string& path, const RenderOptions& options, clsReverbMonitor& reverb, int32_t UnitDelay,
                ProgressIndicator& StatusBar);

}  // namespace tabulon
