// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The common file dialogs the window uses, behind a small interface so that a test can
// answer them. Folders and paths use the platform's separator.
//
// What every dialog of the program does alike lives here, in the platform's dialog: it
// starts in the user's Music folder (else the home folder) when the caller has no folder
// of its own, a save dialog adds the chosen type's extension to a name typed without one
// (and asks before overwriting the file of that full name), and no dialog reads a file's
// contents to pick its icon.
#pragma once

#include <QString>

class QWidget;

namespace tabulon {

struct FileDialogRequest {
    QString title;
    QString filter;         // Qt filter text: "CD-quality WAV File 352.8K (*.wav);;..."
    QString folder;         // starting folder; empty (or gone): the dialog's default
    QString fileName;       // starting file name (save dialogs)
    int filterIndex = 1;    // 1-based, the filter selected at start
};

struct FileDialogAnswer {
    bool accepted = false;  // false: the user cancelled
    QString path;
    int filterIndex = 1;    // 1-based, the filter the user chose
};

class FileDialogPrompt {
public:
    virtual ~FileDialogPrompt() = default;
    // Open: the chosen file must exist. Save: overwriting an existing file is confirmed first.
    virtual FileDialogAnswer GetOpenFile(const FileDialogRequest& request) = 0;
    virtual FileDialogAnswer GetSaveFile(const FileDialogRequest& request) = 0;
    // A folder (existing, or made in the dialog); the filter and file name are not used.
    // A prompt without folders cancels.
    virtual FileDialogAnswer GetFolder(const FileDialogRequest&) { return {}; }
};

// The folder a dialog starts in: requested when that folder exists, else musicFolder when
// it exists, else homeFolder.
QString StartingFolder(const QString& requested, const QString& musicFolder, const QString& homeFolder);
// The same with the user's own Music and home folders.
QString StartingFolder(const QString& requested);
// The extension a save dialog adds to a name typed without one: that of the name filter's
// first pattern ("tbn" for "Tabulon File (*.tbn)"); empty when the pattern names none.
QString DefaultSuffixFor(const QString& nameFilter);

// The platform's own dialogs, owned by parent.
class QtFileDialogPrompt : public FileDialogPrompt {
public:
    explicit QtFileDialogPrompt(QWidget* parent) : parent_(parent) {}
    FileDialogAnswer GetOpenFile(const FileDialogRequest& request) override;
    FileDialogAnswer GetSaveFile(const FileDialogRequest& request) override;
    FileDialogAnswer GetFolder(const FileDialogRequest& request) override;

private:
    QWidget* parent_;
};

}  // namespace tabulon
