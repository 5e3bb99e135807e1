// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tabulon {

// Looks up shipped files by trying folders in order, so the first readable match wins; the list is
// built anew on each call.
QStringList ProgramFileFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    // A program in /usr/bin gets /usr/share/tabulon as its second folder.
    QStringList folders{program, QDir::cleanPath(program + QStringLiteral("/../share/tabulon"))};
#ifdef TABULON_SOURCE_DIR
    folders << QStringLiteral(TABULON_SOURCE_DIR) << QStringLiteral(TABULON_SOURCE_DIR "/resources/help");
#endif
    return folders;
}

QString FindProgramFile(const QString& name) {
    for (const QString& folder : ProgramFileFolders()) {
        const QFileInfo file(QDir(folder).filePath(name));
        // A directory or an unreadable file of that name is passed over and the search goes on.
        if (file.isFile() && file.isReadable()) return file.absoluteFilePath();
    }
    return {};
}

QString ProgramFolderPath(const QString& name) {
    return QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath(name));
}

}  // namespace tabulon
