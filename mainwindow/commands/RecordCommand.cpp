// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <exception>
#include <vector>

#include "FileDialogPrompt.h"
#include "LoopRecording.h"
#include "MessagePrompt.h"
#include "PathNames.h"
#include "RecordTexts.h"
#include "StatusBar.h"
#include "SteadyLevelOption.h"
#include "StudioExport.h"
#include "WavExport.h"
#include "WindowHost.h"
#include "clsSongStructure.h"

namespace tabulon {

namespace {

// Holds the folder of the last export, not the file; the next dialog opens there.
const QString kLastExported = QStringLiteral("RecentPaths/LastExported");

QSettings settings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

}  // namespace

RecordCommand::RecordCommand(WindowHost& host, std::function<QString()> documentPath)
    : host_(host), documentPath_(std::move(documentPath)) {}

std::string RecordCommand::FailedMessage(const std::string& reason) {
    return "The WAV file could not be written.\n" + reason;
}

void RecordCommand::cmdRecord_Click() {
    // The loop plays on under the dialog; it stops while the export renders.
    FileDialogRequest request;
    request.title = QStringLiteral("Save As WAV File");
    std::vector<int64_t> studioBytes;
    // The sizes go to ExportFilter in the order of StudioExportChoices; the position of the chosen
    // filter is later turned back into render options by RenderOptionsOfFilter.
    for (const RenderOptions& choice : StudioExportChoices()) studioBytes.push_back(renderImageSize(choice));
    request.filter = QString::fromStdString(
        ExportFilter(exportSize(ExportQuality::CD), exportSize(ExportQuality::Low), studioBytes));
    request.folder = settings().value(kLastExported).toString();
    request.fileName = QString::fromStdString(ExportFileNameFor(documentPath_().toStdString()));
    const FileDialogAnswer answer = host_.Dialogs().GetSaveFile(request);

    // Nothing has changed before this point, so a cancelled dialog leaves the loop playing and the
    // remembered folder as it was.
    if (!answer.accepted || answer.path.isEmpty()) return;
    // Read before StopAll, which clears the playing state.
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();
    settings().setValue(kLastExported, QString::fromStdString(FolderOf(answer.path.toStdString())));
    host_.DisableForm();
    // Playback gets its level reference in StartMaster; an export may follow a mute or an option
    // change without a start in between, so the reference is set afresh here.
    SteadyLevelOption::apply(host_);
    try {
        RecordLoop(QFile::encodeName(answer.path).toStdString(), RenderOptionsOfFilter(answer.filterIndex),
                   host_.ReverbMonitor(), host_.Song().UnitDelay(), host_.StatusBar1());
    } catch (const std::exception& e) {
        // The file that was there stays as it was; the reason names the file and the cause.
        host_.EnableForm();
        host_.Messages().ShowMessage(FailedMessage(e.what()), MessageButtons::OKWarning, kMessageTitle);
    }
    // After a failed write this is the second call; the wait cursor is restored once, as
    // EnableForm checks its flag.
    host_.EnableForm();
    if (wasPlaying) host_.StartMaster(1, 1, 1);
}

}  // namespace tabulon
