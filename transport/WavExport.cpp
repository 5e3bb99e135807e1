// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WavExport.h"

#include <cstddef>

#include "MixFactors.h"
#include "mixcore.h"

namespace tabulon {

// The size and render functions here all take their format from this one place, so an image's
// length and the samples written into it agree.
ExportFormat exportFormatOf(ExportQuality quality) {
    if (quality == ExportQuality::Low) return {1, 22050, 1};
    return {2, 44100, 2};
}

int32_t exportSize(ExportQuality quality) {
    ExportFormat f = exportFormatOf(quality);
    return wavefile_output_size(f.channels, f.sampleRate, f.bytesPerSample);
}

// A size of zero or less gives an empty image. At 44 bytes or fewer the engine is not called, so
// the image holds zeros and not even a WAV header.
ExportImage renderExportImage(ExportQuality quality) {
    ExportFormat f = exportFormatOf(quality);
    int32_t size = wavefile_output_size(f.channels, f.sampleRate, f.bytesPerSample);
    ExportImage image(size > 0 ? std::size_t(size) : 0);
    // Without a loop there is nothing to render (the engine needs at least one beat).
    if (size > 44) master_to_wavefile(image.data(), f.channels, f.sampleRate, f.bytesPerSample);
    return image;
}

// The part and the fade travel as one flag word. The scale is used as given, so mixOutputScale()
// has to be called first, for the same loop.
ExportImage renderPartImage(ExportQuality quality, MixPart part, float scale, bool fade) {
    ExportFormat f = exportFormatOf(quality);
    int32_t size = wavefile_output_size(f.channels, f.sampleRate, f.bytesPerSample);
    ExportImage image(size > 0 ? std::size_t(size) : 0);
    if (size > 44)
        part_to_wavefile(image.data(), f.channels, f.sampleRate, f.bytesPerSample,
                         (part == MixPart::Reverb ? MIXCORE_PART_REVERB : MIXCORE_PART_DRY) |
                             (fade ? 0 : MIXCORE_PART_NO_FADE),
                         scale);
    return image;
}

// set_scale must come first: it works out the value that current_output_scale then reads back.
float mixOutputScale() {
    set_scale();
    return current_output_scale();
}

// The bytes are copied, so image and vector exist side by side until the mapping is released on
// return.
std::vector<uint8_t> renderExport(ExportQuality quality) {
    const ExportImage image = renderExportImage(quality);
    return std::vector<uint8_t>(image.data(), image.data() + image.size());
}

}  // namespace tabulon
