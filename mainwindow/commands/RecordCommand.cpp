#include "RecordCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <exception>

#include "FileDialogPrompt.h"
#include "LoopRecording.h"
#include "MessagePrompt.h"
#include "PathNames.h"
#include "RecordTexts.h"
#include "StatusBar.h"
#include "WavExport.h"
#include "WindowHost.h"
#include "clsSongStructure.h"

namespace tabulon {

namespace {

const QString kLastExported = QStringLiteral("RecentPaths/LastExported");

QSettings settings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

}  // namespace

RecordCommand::RecordCommand(WindowHost& host, std::function<QString()> documentPath)
    : host_(host), documentPath_(std::move(documentPath)) {}

std::string RecordCommand::FailedMessage(const std::string& reason) {
    return "The WAV file could not be written.\n" + reason;
}

void RecordCommand::cmdRecord_Click() {
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();

    FileDialogRequest request;
    request.title = QStringLiteral("Save As WAV File");
    request.filter = QString::fromStdString(ExportFilter(exportSize(ExportQuality::CD), exportSize(ExportQuality::Low)));
    request.folder = settings().value(kLastExported).toString();
    request.fileName = QString::fromStdString(ExportFileNameFor(documentPath_().toStdString()));
    const FileDialogAnswer answer = host_.Dialogs().GetSaveFile(request);

    if (answer.accepted && !answer.path.isEmpty()) {
        settings().setValue(kLastExported, QString::fromStdString(FolderOf(answer.path.toStdString())));
        host_.DisableForm();
        try {
            RecordLoop(QFile::encodeName(answer.path).toStdString(), ExportQualityOfFilter(answer.filterIndex),
                       host_.ReverbMonitor(), host_.Song().UnitDelay(), host_.StatusBar1());
        } catch (const std::exception& e) {
            // The file that was there stays as it was; the reason names the file and the cause.
            host_.Messages().ShowMessage(FailedMessage(e.what()), MessageButtons::OK, kMessageTitle);
        }
        host_.EnableForm();
    }
    if (wasPlaying) host_.StartMaster(1, 1, 1);
}

}  // namespace tabulon
