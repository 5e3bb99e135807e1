#include "FileDialogPrompt.h"

#include <QDir>
#include <QFileDialog>

namespace tabulon {

namespace {

FileDialogAnswer run(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    const QStringList filters = request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
    answer.accepted = true;
    answer.path = QDir::toNativeSeparators(dialog.selectedFiles().first());
    answer.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1) answer.filterIndex = 1;
    return answer;
}

}  // namespace

FileDialogAnswer QtFileDialogPrompt::GetOpenFile(const FileDialogRequest& request) {
    return run(parent_, request, QFileDialog::AcceptOpen);
}

FileDialogAnswer QtFileDialogPrompt::GetSaveFile(const FileDialogRequest& request) {
    return run(parent_, request, QFileDialog::AcceptSave);
}

}  // namespace tabulon
