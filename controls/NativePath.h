// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// File names as the system spells them: bytes. The window holds them as QString; a name that
// is not valid UTF-8 keeps each byte that UTF-8 cannot read as a lone surrogate U+DC80 + byte,
// so that the name comes back to the same bytes when the file is opened, saved or handed on.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace tabulon {

QString pathFromNative(const QByteArray& bytes);
QByteArray nativeFromPath(const QString& path);
inline std::string nativePath(const QString& path) { return nativeFromPath(path).toStdString(); }
inline QString pathFromNative(const std::string& bytes) {
    return pathFromNative(QByteArray::fromStdString(bytes));
}

}  // namespace tabulon
