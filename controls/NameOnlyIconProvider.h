// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Icons and type names for the file dialogs, worked out from a file's name and kind alone.
// Qt's own provider guesses a file's type by reading its first bytes, which blocks for ever
// on files such as /proc/kmsg and so hangs the dialog (and the window) as soon as the user
// types such a folder; this provider never opens a file.
#pragma once

#include <QFileIconProvider>

namespace tabulon {

class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    // A drive, folder or file icon chosen by what the file system reports about the entry.
    QIcon icon(const QFileInfo& info) const override;
    // "Folder", or the type its extension names ("WAV audio"), or "File".
    QString type(const QFileInfo& info) const override;
};

}  // namespace tabulon
