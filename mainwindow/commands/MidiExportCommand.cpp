// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MidiExportCommand.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <exception>

#include "FileDialogPrompt.h"
#include "MenuPlacement.h"
#include "MessagePrompt.h"
#include "MidiExport.h"
#include "PathNames.h"
#include "TrackController.h"
#include "WindowHost.h"

namespace tabulon {

namespace {

// Asks for a file name and writes the rhythm's notes there as MIDI. Run proposes a name from the
// current document, remembers the chosen folder, then collects the layers and hands them to
// exportDocumentMidi. The layers are read after the dialog closes, so the file reflects the panel
// at that moment. The menu item calls Run on this object, which therefore has to outlive the menu.
constexpr const char* kLastExported = "RecentPaths/LastExported";

// The folder part of a path: up to and including its last separator; empty without one.
QString folderOf(const QString& nativePath) {
    // Expects native separators, which Run provides. With "/" as separator, "/beats/my.mid" has
    // its last one at 6, so left(7) gives "/beats/".
    const qsizetype at = nativePath.lastIndexOf(QDir::separator());
    return at < 0 ? QString() : nativePath.left(at + 1);
}

}  // namespace

MidiExportCommand::MidiExportCommand(WindowHost& host, std::function<QString()> currentFile)
    : host_(host), currentFile_(std::move(currentFile)) {}

QString MidiExportCommand::ProposedFileName(const QString& documentPath) {
    return QString::fromStdString(BaseNameOf(documentPath.toStdString())) + ".mid";
}

// No strip is filtered out here, so muted ones are in the list too, each with its save object.
std::vector<LayerToSave> MidiExportCommand::LayersToExport() const {
    std::vector<LayerToSave> layers;
    LayerAccess& panel = host_.Layers();
    for (int layer = 1; layer <= panel.LayerCount(); ++layer) {
        TrackController& strip = panel.Strip(layer);
        layers.push_back({&strip.Track(), strip.SaveObject()});
    }
    return layers;
}

bool MidiExportCommand::Run() {
    QSettings settings("Tabulonia", "Tabulonia");
    FileDialogRequest request;
    request.title = kDialogTitle;
    request.filter = kDialogFilter;
    request.folder = settings.value(kLastExported).toString();
    // Calling an empty std::function would throw, hence the check; without a callback the proposal
    // is "untitled.mid".
    request.fileName = ProposedFileName(currentFile_ ? currentFile_() : QStringLiteral("untitled.tbn"));
    const FileDialogAnswer answer = host_.Dialogs().GetSaveFile(request);
    if (!answer.accepted || answer.path.isEmpty()) return false;

    const QString path = QDir::toNativeSeparators(answer.path);
    // Saved before the export, so the next dialog opens in this folder even when writing fails.
    settings.setValue(kLastExported, folderOf(path));
    settings.sync();

    try {
        const std::vector<LayerToSave> layers = LayersToExport();
        exportDocumentMidi(host_.Song(), host_.Info(), layers, QFile::encodeName(answer.path).toStdString());
        return true;
    } catch (const std::exception& e) {
        host_.Messages().ShowMessage("The MIDI file could not be written.\n" + std::string(e.what()),
                                     MessageButtons::OKWarning, kMessageTitle);
        return false;
    }
}

QAction* MidiExportCommand::addMenuItem(QMenu& menu, QAction* anchor) {
    auto* item = new QAction(QString::fromUtf8(kMenuCaption), &menu);
    item->setObjectName("mnuExportMidi");
    insertMenuItemAfter(menu, anchor, item);
    QObject::connect(item, &QAction::triggered, &menu, [this] { Run(); });
    return item;
}

}  // namespace tabulon
