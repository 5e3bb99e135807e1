// Reading a rhythm document into the model: texts, options, structure, and every layer
// with its notes, sample and strip settings. Unmuted layers are mixed into the master loop;
// the beat clicks are left off whatever the document says.
#pragma once

#include <string>

#include "DocumentContent.h"

namespace tabulon {

class MessagePrompt;
class ProgressIndicator;
class WaveResourceProvider;
class clsSongStructure;

struct OpenContext {
    clsSongStructure& Song;            // receives the structure; its loop is reallocated
    ProgressIndicator& StatusBar;      // "Loading tracks..."
    MessagePrompt* Messages = nullptr; // "load failed code " + code for a rejected sample
    const WaveResourceProvider* Resources = nullptr;  // null: the program's own sounds
};

// The document as stored. Throws DocumentError with a message for the user when the file
// is not a rhythm document or cannot be read; the master loop may then hold part of it.
OpenedDocument OpenDocument(const std::string& path, OpenContext context);

}  // namespace tabulon
