// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Export &MIDI...": the notes of the rhythm as a Standard MIDI File, for finishing it in a
// sequencer. A save dialog starting in the folder of the last export proposes the document's
// name with ".mid"; the file is written from the layers as the panel holds them (a muted
// strip's layer is left out) and replaces an existing file only once it is complete. A file
// that cannot be written is reported in a message box and leaves the old file as it was.
// The loop plays on: the export reads the model and does not touch the sound.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "DocumentContent.h"

class QAction;
class QMenu;

namespace tabulon {

class WindowHost;

class MidiExportCommand {
public:
    static constexpr const char* kDialogTitle = "Export MIDI File";
    static constexpr const char* kDialogFilter = "Standard MIDI File (*.mid)";
    static constexpr const char* kMenuCaption = "Export &MIDI...";

    // currentFile gives the document's path when the command runs ("untitled.tbn" for a
    // new rhythm).
    MidiExportCommand(WindowHost& host, std::function<QString()> currentFile);

    // Shows the dialog and writes the file. True when a file was written; false when the
    // dialog was cancelled or the file could not be written (the user has been told).
    bool Run();

    // The menu item, placed in menu right after anchor (the record command) and wired to Run.
    QAction* addMenuItem(QMenu& menu, QAction* anchor);

    // The proposed name: the document's file name up to its first dot, and ".mid"
    // ("/beats/my.beat.tbn" proposes "my.mid").
    static QString ProposedFileName(const QString& documentPath);

    // The layers as the export takes them: every layer of the panel in order, with its
    // strip's settings.
    std::vector<LayerToSave> LayersToExport() const;

private:
    WindowHost& host_;
    std::function<QString()> currentFile_;
};

}  // namespace tabulon
