// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tabulon-render's work: open a rhythm document as the program does, rebuild its reverb as
// the program does before playing, and export one pass of the loop as a WAV file.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "DocumentContent.h"
#include "WavExport.h"

namespace tabulon {

class clsSongStructure;

// A failure, with the file it concerns (the document or the output).
class RenderError : public std::runtime_error {
public:
    RenderError(std::string file, const std::string& message)
        : std::runtime_error(message), file_(std::move(file)) {}
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// Where warnings go: a sample the engine rejects in a layer without notes, for example.
using RenderWarning = void (*)(const std::string& file, const std::string& message);

// Sets the engine up as the program's start-up does (volume divisor, largest import) and
// opens document into song as the program opens it: beat clicks off, muted layers mixed
// out. Warnings go to warn when given. Throws RenderError naming the document.
OpenedDocument openDocumentAsProgram(const std::string& document, clsSongStructure& song,
                                     RenderWarning warn = nullptr);

// Throws RenderError naming output when it is the document itself (the same file, by
// device and inode, whatever the names), so an export never destroys its input.
void refuseOutputForRender(const std::string& document, const std::string& output);

// Sets the engine up as the program's start-up does, with the loop's tails as given,
// opens document, sets the level (steady, from the unmuted layers, or the peak level; the
// engine's level is restored afterwards), builds the reverb it stores and writes the export
// to output (writeOutputFile: a file is either complete or untouched, a device or pipe is
// written to, a link is followed; output may not be the document). The engine's loop mode
// is restored afterwards. Warnings (a sample the engine rejects in a layer without notes)
// go to warn when given. Throws RenderError.
void renderDocumentToWav(const std::string& document, const std::string& output, ExportQuality quality,
                         LoopTails tails, RenderWarning warn = nullptr);
// The same in any format and at either level the options give (see StudioExport.h); the
// overload above renders at the peak level.
void renderDocumentToWav(const std::string& document, const std::string& output, const RenderOptions& options,
                         LoopTails tails, RenderWarning warn = nullptr);

// Opens document as renderDocumentToWav does, at the steady level or the peak level, and
// writes its stems in CD quality (LayerStems.h) into folder, which must be an empty or new
// folder. Returns the names of the files written. Throws RenderError naming the folder, or
// the document; nothing is left written then.
std::vector<std::string> renderDocumentStems(const std::string& document, const std::string& folder,
                                             bool steadyLevel, LoopTails tails, RenderWarning warn = nullptr);

}  // namespace tabulon
