#include "DocumentSave.h"

#include <stdexcept>

#include "DocumentError.h"
#include "FileReplacement.h"
#include "ProgressIndicator.h"

namespace tabulon {

namespace {

// The user knows the document, not the temporary file beside it: every mention of the
// temporary file in a message names the target instead.
std::string namingTarget(std::string message, const std::string& temporary, const std::string& target) {
    for (size_t at = message.find(temporary); at != std::string::npos; at = message.find(temporary, at + target.size()))
        message.replace(at, temporary.size(), target);
    return message;
}

}  // namespace

void SaveDocument(const std::string& target, const std::string& previous, const SaveContent& content,
                  ProgressIndicator& StatusBar) {
    std::string temporary;
    try {
        temporary = createTemporaryBeside(target);
        SaveLoop(temporary, previous, content, StatusBar);
        replaceWithTemporary(temporary, target);
    } catch (const std::exception& e) {
        if (!temporary.empty()) KillFile(temporary);
        StatusBar.Max_Let(0, std::string());  // "Saving rhythm..." goes with the save
        throw DocumentError(temporary.empty() ? std::string(e.what()) : namingTarget(e.what(), temporary, target));
    }
    for (const LayerToSave& layer : content.Layers)
        if (layer.Track->BankIndex() > 0) layer.Track->setBankIndex(layer.Track->SavedBankNumber());
}

}  // namespace tabulon
