// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The texts of the record command's save dialog: the two export formats labelled with the
// size their file will have, and the proposed file name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "WavExport.h"

namespace tabulon {

// "352.8K", "44.1K", "1.4MB", "44B": megabytes from 1000000 bytes, kilobytes from 1000,
// with one decimal.
std::string ExportSizeText(int64_t bytes);

// The dialog's two file types, first CD quality then low quality, in the file dialog's
// form: "CD-quality WAV File 352.8K (*.wav);;Low-quality WAV File 44.1K (*.wav)".
std::string ExportFilter(int64_t cdBytes, int64_t lowBytes);

// The format of the dialog's 1-based file type: 2 is low quality, anything else CD quality.
ExportQuality ExportQualityOfFilter(int filterIndex);

// The studio formats the dialog offers after the two qualities, as file types 3 onwards:
// 44100 Hz 24-bit, 48000 Hz 16 and 24-bit, 96000 Hz 24-bit, then 48000 Hz 24-bit in 2, 4
// and 8 passes.
std::span<const RenderOptions> StudioExportChoices();

// The two qualities, then each studio format with the size of its file (studioBytes in the
// order of StudioExportChoices): "...;;Studio WAV File 48000 Hz 24-bit, 2 passes 1.2MB (*.wav)".
std::string ExportFilter(int64_t cdBytes, int64_t lowBytes, std::span<const int64_t> studioBytes);

// The render options of the dialog's 1-based file type: CD quality (1 and anything
// unknown), low quality (2) or a studio format (3 onwards).
RenderOptions RenderOptionsOfFilter(int filterIndex);

// The proposed name: the document's file name up to its first dot, and ".wav"
// ("C:\beats\my.beat.tbn" proposes "my.wav", "untitled.tbn" "untitled.wav").
std::string ExportFileNameFor(std::string_view documentPath);

}  // namespace tabulon
