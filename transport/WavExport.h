// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The record command's rendering: one pass of the loop with its reverb as a complete WAV
// image in one of the two export formats.
#pragma once

#include <cstdint>
#include <vector>

#include "ExportImage.h"

namespace tabulon {

enum class ExportQuality { CD, Low };

// What becomes of the sound that rings past the loop's end: it runs on from the loop's
// start (Wrap, the seamless loop) or is cut there, the loop fading over its last frames
// (Cut, the loop as written).
enum class LoopTails { Wrap, Cut };

// What a render writes, for the record command, tabulon-render and any other caller: the
// quality, and for CD quality a studio format (rate, depth, passes). The defaults are the
// engine's own CD format, one pass.
struct RenderOptions {
    ExportQuality quality = ExportQuality::CD;
    int32_t rate = 44100;  // 44100, 48000 or 96000 Hz
    int16_t bits = 16;     // 16 or 24
    int16_t passes = 1;    // 1, 2, 4 or 8 passes of the loop, one after the other
    // The loop's level: steady (the layers' reference and the limiter, SteadyLevel.h) or
    // the peak level (the loudest moment at 90 %). Set on the engine by whoever opens the
    // rhythm (renderDocumentToWav; the window from its option) before rendering.
    bool steadyLevel = true;
    // True for the engine's own two formats (one pass), which it renders itself.
    bool engineFormat() const { return rate == 44100 && bits == 16 && passes == 1; }
    bool operator==(const RenderOptions&) const = default;
};

struct ExportFormat {
    int16_t channels;
    int32_t sampleRate;
    int16_t bytesPerSample;
};

// CD: stereo, 44100 Hz, 16-bit. Low: mono, 22050 Hz, 8-bit.
ExportFormat exportFormatOf(ExportQuality quality);

// Size in bytes of the image renderExport returns for the current loop.
int32_t exportSize(ExportQuality quality);

// Renders the engine's loop and reverb buffer as they are now into a zero-filled image of
// exportSize bytes.
ExportImage renderExportImage(ExportQuality quality);
// The same image as a vector.
std::vector<uint8_t> renderExport(ExportQuality quality);

// Which part of the mix renderPartImage renders: the loop without its reverb, or the
// reverb return alone.
enum class MixPart { Dry, Reverb };

// One part of the engine's loop as it is now, at output scale `scale` (the mix's, from
// mixOutputScale(), so that the parts add up to the mix) and with the mix's limiter gains,
// in an image of exportSize bytes. Without fade a loop that is not seamless keeps its end
// unfaded, as the passes before the last of a longer file do.
ExportImage renderPartImage(ExportQuality quality, MixPart part, float scale, bool fade = true);

// The output scale (and the steady level's limiter) of the mix worked out for the engine's
// loop as it is now, as renderExportImage works them out; returns the scale.
float mixOutputScale();

}  // namespace tabulon
