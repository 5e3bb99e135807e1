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
// Which part of the mix renderPartImage renders: the loop without its reverb, or the
// reverb return alone.
enum class MixPart { Dry, Reverb };

// One part of the engine's loop as it is now, at output scale `scale` (the mix's, from
// mixOutputScale(), so that the parts add up to the mix), in an image of exportSize bytes.
ExportImage renderPartImage(ExportQuality quality, MixPart part, float scale);

// The output scale of the mix as the engine holds it now (what renderExportImage uses).
float mixOutputScale();

// The same image as a vector.
std::vector<uint8_t> renderExport(ExportQuality quality);

}  // namespace tabulon
