// tabulon-render's work: open a rhythm document as the program does, rebuild its reverb as
// the program does before playing, and export one pass of the loop as a WAV file.
#pragma once

#include <stdexcept>
#include <string>

#include "WavExport.h"

namespace tabulon {

// A failure, with the file it concerns (the document or the output).
class RenderError : public std::runtime_error {
public:
    RenderError(std::string file, const std::string& message)
        : std::runtime_error(message), file_(std::move(file)) {}
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// Sets the engine up as the program's start-up does, opens document, builds the reverb it
// stores and writes the export to output through a temporary file, so that output is
// either complete or untouched. Warnings (a sample the engine rejects in a layer without
// notes) go to warn when given. Throws RenderError.
void renderDocumentToWav(const std::string& document, const std::string& output, ExportQuality quality,
                         void (*warn)(const std::string& file, const std::string& message) = nullptr);

}  // namespace tabulon
