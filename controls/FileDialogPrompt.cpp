// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileDialogPrompt.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "NameOnlyIconProvider.h"

namespace tabulon {

namespace {

// Shows Qt's file dialogs and turns the user's choice into an answer. Opening and saving share one
// routine, which picks the starting folder, selects the requested filter and, for saving, keeps
// the default extension in step with the chosen filter. Choosing a folder sets up a dialog of its
// own, without filters. A cancelled dialog yields the default answer, with accepted false and an
// empty path.
bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

FileDialogAnswer run(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    // Declared first so that it outlives the dialog that uses it.
    NameOnlyIconProvider icons;
    QFileDialog dialog(parent, request.title, StartingFolder(request.folder), request.filter);
    // Qt's own dialog, so that the icon provider and the default extension apply.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    const QStringList filters = request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    // The request counts from 1 and the list from 0, so 2 selects filters.at(1). An index outside
    // the list leaves the dialog's own selection in place.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    if (mode == QFileDialog::AcceptSave) {
        dialog.setDefaultSuffix(DefaultSuffixFor(dialog.selectedNameFilter()));
        // The suffix set above fits only the filter selected at the start, so it is derived again
        // whenever the user picks another type.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) { dialog.setDefaultSuffix(DefaultSuffixFor(filter)); });
    }
    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
    answer.accepted = true;
    answer.path = QDir::toNativeSeparators(dialog.selectedFiles().first());
    // indexOf gives -1 for a filter that is not in the list, which becomes 0 here and is raised to
    // 1 below, so the answer's index stays 1-based.
    answer.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1) answer.filterIndex = 1;
    return answer;
}

}  // namespace

QString StartingFolder(const QString& requested, const QString& musicFolder, const QString& homeFolder) {
    // An empty path counts as no folder. The home folder is the last resort and is returned
    // without a check.
    if (isFolder(requested)) return requested;
    if (isFolder(musicFolder)) return musicFolder;
    return homeFolder;
}

QString StartingFolder(const QString& requested) {
    return StartingFolder(requested, QStandardPaths::writableLocation(QStandardPaths::MusicLocation), QDir::homePath());
}

QString DefaultSuffixFor(const QString& nameFilter) {
    // The patterns sit in the last parentheses ("Tabulon File (*.tbn)"), or are the whole
    // filter when it has none ("*.tbn").
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    // For "Audio (*.wav *.aif)" the capture is "*.wav *.aif", the first pattern is "*.wav" and the
    // result is "wav".
    const QRegularExpressionMatch match = patterns.match(nameFilter);
    const QString list = match.hasMatch() ? match.captured(1) : nameFilter;
    const QString first = list.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    // Only letters and digits may follow the single dot, so "*", "*.*" and "*.tar.gz" all give an
    // empty suffix.
    static const QRegularExpression plainExtension(QStringLiteral("^\\*\\.([A-Za-z0-9]+)$"));
    const QRegularExpressionMatch extension = plainExtension.match(first);
    return extension.hasMatch() ? extension.captured(1) : QString();
}

FileDialogAnswer QtFileDialogPrompt::GetOpenFile(const FileDialogRequest& request) {
    return run(parent_, request, QFileDialog::AcceptOpen);
}

FileDialogAnswer QtFileDialogPrompt::GetSaveFile(const FileDialogRequest& request) {
    return run(parent_, request, QFileDialog::AcceptSave);
}

FileDialogAnswer QtFileDialogPrompt::GetFolder(const FileDialogRequest& request) {
    // Declared before the dialog, which keeps a pointer to it, so that it is destroyed after the
    // dialog.
    NameOnlyIconProvider icons;
    QFileDialog dialog(parent_, request.title, StartingFolder(request.folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&icons);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
    answer.accepted = true;
    answer.path = QDir::toNativeSeparators(dialog.selectedFiles().first());
    return answer;
}

}  // namespace tabulon
