#include "DocumentSave.h"

#include <stdexcept>

#include "DocumentError.h"
#include "FileReplacement.h"

namespace tabulon {

const char* temporaryNameFor(SaveKind kind) {
    switch (kind) {
        case SaveKind::FirstSave: return "TBRT4429.tmp";
        case SaveKind::SaveAs: return "TBRT4428.tmp";
        case SaveKind::Save: break;
    }
    return "TBRT4427.tmp";
}

void SaveDocument(const std::string& target, SaveKind kind, const std::string& previous,
                  const SaveContent& content, ProgressIndicator& StatusBar) {
    const std::string temporary = temporaryPathBeside(target, temporaryNameFor(kind));
    try {
        SaveLoop(temporary, previous, content, StatusBar);
        replaceWithTemporary(temporary, target);
    } catch (const DocumentError&) {
        KillFile(temporary);
        throw;
    } catch (const std::exception& e) {
        KillFile(temporary);
        throw DocumentError(e.what());
    }
    for (const LayerToSave& layer : content.Layers)
        if (layer.Track->BankIndex() > 0) layer.Track->setBankIndex(layer.Track->SavedBankNumber());
}

}  // namespace tabulon
