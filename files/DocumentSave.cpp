// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DocumentSave.h"

#include <optional>
#include <stdexcept>

#include "DocumentError.h"
#include "FileReplacement.h"
#include "ProgressIndicator.h"
#include "RhythmFile.h"

namespace tabulon {

std::string SaveDocument(const std::string& target, const SaveContent& content, ProgressIndicator& StatusBar) {
    std::string note;
    try {
        FileReplacement replacement(target);
        {
            // Written through the temporary file's descriptor, never reopened by name;
            // messages name the document.
            RhythmFile file(replacement.descriptor(), target);
            SaveLoop(file, content, StatusBar);
        }
        note = replacement.commit();
    } catch (const std::exception& e) {
        StatusBar.Max_Let(0, std::string());  // "Saving rhythm..." goes with the save
        throw DocumentError(e.what());
    }
    for (const LayerToSave& layer : content.Layers)
        if (layer.Track->BankIndex() > 0) layer.Track->setBankIndex(layer.Track->SavedBankNumber());
    return note;
}

}  // namespace tabulon
