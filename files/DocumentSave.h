// Saving a document safely: the new version is written to a temporary file of its own in
// the target's folder and replaces the document only once it is complete, so a failed save
// leaves the previous document as it was. Afterwards the layers that came from a document's
// sample bank point into the new document.
#pragma once

#include <string>

#include "DocumentWriter.h"

namespace tabulon {

enum class SaveKind {
    FirstSave,  // an untitled rhythm gets its first name
    SaveAs,     // a document is saved under another name
    Save,       // a document is saved over itself
};

// Writes content to a new, uniquely named temporary file beside target, with bank
// references resolved from previous (the document that was open), then renames it over
// target and gives every layer whose BankIndex was above 0 its new bank number. Throws
// DocumentError naming target (never the temporary file) and the cause; target is then
// untouched, the temporary file removed and StatusBar hidden.
void SaveDocument(const std::string& target, const std::string& previous, const SaveContent& content,
                  ProgressIndicator& StatusBar);

}  // namespace tabulon
