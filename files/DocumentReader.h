// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading a rhythm document into the model: texts, options, structure, and every layer
// with its notes, sample and strip settings. Unmuted layers are mixed into the master loop;
// the beat clicks are left off whatever the document says. Reading and checking the whole
// document comes first and changes nothing, so a document that cannot be opened leaves
// the rhythm that was there as it was.
#pragma once

#include <string>

#include "DocumentContent.h"

namespace tabulon {

class MessagePrompt;
class ProgressIndicator;
class WaveResourceProvider;
class clsSongStructure;

struct OpenContext {
    clsSongStructure& Song;            // the structure the layers will belong to
    ProgressIndicator& StatusBar;      // "Loading tracks..."
    MessagePrompt* Messages = nullptr; // "load failed code " + code for a rejected sample
    const WaveResourceProvider* Resources = nullptr;  // null: the program's own sounds
};

// The document as stored, read and checked, its layers mixed out: neither context.Song nor
// the master loop is touched. Throws DocumentError with a message for the user when the
// file is not a rhythm document, cannot be read, or holds a layer that cannot be mixed.
// Starts "Loading tracks..." on context.StatusBar, which ApplyDocument advances.
OpenedDocument ReadDocument(const std::string& path, OpenContext context);

// Makes a document that ReadDocument returned the rhythm of context.Song: the clicks off,
// the structure taken over (the loop reallocated) and every unmuted layer mixed in.
void ApplyDocument(OpenedDocument& document, OpenContext context);

// ReadDocument, then ApplyDocument.
OpenedDocument OpenDocument(const std::string& path, OpenContext context);

}  // namespace tabulon
