// Writing a rhythm document: texts, options, structure, every layer with its notes and
// strip settings, and the sample bank with the complete WAV file of every imported layer.
#pragma once

#include <span>
#include <string>

#include "DocumentContent.h"

namespace tabulon {

class ProgressIndicator;
class clsSongStructure;

struct SaveContent {
    const LoopInfo& Info;
    const DocumentOptions& Options;
    const clsSongStructure& Song;
    std::span<const LayerToSave> Layers;  // in layer order
};

// Writes the document to FILENAME (created or overwritten). Bank sources of the form
// "TBLON:PREV_BANK:n" are copied byte for byte from block n of PREVFILE; a layer that holds
// the image of its import (clsTrack::ImportedImage) stores that image; every other source
// is read from its WAV file. Each layer remembers the bank number it was given
// (clsTrack::SavedBankNumber). Throws DocumentError on any failure; FILENAME may then be
// incomplete.
void SaveLoop(const std::string& FILENAME, const std::string& PREVFILE, const SaveContent& content,
              ProgressIndicator& StatusBar);

}  // namespace tabulon
