// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Files that come with the program: the help file and the README. They sit in the program's
// own folder (the build copies them next to the executable); an installed program finds them
// in its data folder, and a program run from its build tree falls back to the sources.
#pragma once

#include <QString>
#include <QStringList>

namespace tabulon {

// The folders searched, in order, for a file that comes with the program.
QStringList ProgramFileFolders();

// The first existing file of that name in ProgramFileFolders(); empty when there is none.
QString FindProgramFile(const QString& name);

// Where the file would be in the program's own folder (for messages when it is missing).
QString ProgramFolderPath(const QString& name);

}  // namespace tabulon
