// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saving a document safely: the new version is written to a temporary file of its own in
// the folder of the file it replaces and takes its place only once it is complete and on
// the disk, so a failed save leaves the previous document as it was. Every sample comes
// from memory, never from a file on disk.
#pragma once

#include <string>

#include "DocumentWriter.h"

namespace tabulon {

enum class SaveKind {
    FirstSave,  // an untitled rhythm gets its first name
    SaveAs,     // a document is saved under another name
    Save,       // a document is saved over itself
};

// Writes content through a FileReplacement of target (a symbolic link is followed and
// kept; the document keeps its permissions and, where allowed, its owner), then gives every
// layer whose BankIndex was above 0 its new bank number. Returns a note for the user when
// the replaced file had hard links, which keep the previous version; else "". Throws
// DocumentError naming target (never the temporary file) and the cause; target is then
// untouched, the temporary file removed and StatusBar hidden.
std::string SaveDocument(const std::string& target, const SaveContent& content, ProgressIndicator& StatusBar);

}  // namespace tabulon
