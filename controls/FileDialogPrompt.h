// The common file dialogs the window uses, behind a small interface so that a test can
// answer them. Folders and paths use the platform's separator.
#pragma once

#include <QString>

class QWidget;

namespace tabulon {

struct FileDialogRequest {
    QString title;
    QString filter;         // Qt filter text: "CD-quality WAV File 352.8K (*.wav);;..."
    QString folder;         // starting folder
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
};

// The platform's own dialogs, owned by parent.
class QtFileDialogPrompt : public FileDialogPrompt {
public:
    explicit QtFileDialogPrompt(QWidget* parent) : parent_(parent) {}
    FileDialogAnswer GetOpenFile(const FileDialogRequest& request) override;
    FileDialogAnswer GetSaveFile(const FileDialogRequest& request) override;

private:
    QWidget* parent_;
};

}  // namespace tabulon
