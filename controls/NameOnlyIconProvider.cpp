// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NameOnlyIconProvider.h"

#include <QDir>
#include <QMimeDatabase>

namespace tabulon {

namespace {

bool isRoot(const QFileInfo& info) { return info.isDir() && QDir(info.absoluteFilePath()).isRoot(); }

}  // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (isRoot(info)) return icon(Drive);
    if (info.isDir()) return icon(Folder);
    return icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (isRoot(info)) return QStringLiteral("Drive");
    if (info.isDir()) return QStringLiteral("Folder");
    // The extension alone: the database looks at the name and never at the contents.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    if (mime.isValid() && !mime.isDefault() && !mime.comment().isEmpty()) return mime.comment();
    return QStringLiteral("File");
}

}  // namespace tabulon
