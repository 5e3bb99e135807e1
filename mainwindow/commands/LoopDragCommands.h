// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Taking the rhythm into another program in one gesture: the loop, its notes or one layer
// dragged out of the window (or copied with File > "Copy Loop as File"), and the stems
// written into a folder (File > "Export Layers...").
//
// A drag offers a file written just before it starts into the exports folder (ExportFiles.h),
// named after the rhythm: the loop as tabulon-render writes it (CD quality, its tails as
// the Seamless Loop option has them), repeated as often as Options > "Drag Length" says, or
// with Ctrl its MIDI file; a layer's grip offers that layer's stem, with Ctrl its MIDI
// track alone. Muted layers are left out as the record command leaves them out. The data
// carries the file as a file:// URL (text/uri-list) and as the string pair one sequencer
// reads ("samplefile:PATH" for a WAV file, "importedproject:PATH" for a MIDI file). A file
// that cannot be written is reported with its name and the reason, and no drag starts.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "DocumentContent.h"

class QAction;
class QMenu;
class QMimeData;
class QWidget;

namespace tabulon {

class DragHandle;
class TrackController;
class WindowHost;

class LoopDragCommands {
public:
    static constexpr const char* kHandleToolTip = "Drag the loop into another program";
    static constexpr const char* kGripToolTip = "Drag this layer into another program (with Ctrl: its MIDI notes)";
    static constexpr const char* kCopyCaption = "Cop&y Loop as File";
    static constexpr const char* kStemsCaption = "Export &Layers...";
    static constexpr const char* kDragLengthCaption = "&Drag Length";
    static constexpr const char* kDragLengthKey = "Options/DragLength";
    static constexpr const char* kStringPairFormat = "application/x-lmms-stringpair";

    explicit LoopDragCommands(WindowHost& host);

    // The file a drag of the loop offers (midi: the MIDI file), written into the exports
    // folder; its path, or empty when it could not be written (the user has been told).
    QString LoopFile(bool midi);
    // The same for layer (1-based): its stem, or its MIDI track alone.
    QString LayerFile(int layer, bool midi);
    // What a drop receives for the file at path: its URL and the string pair.
    static QMimeData* MimeDataFor(const QString& path, bool midi);

    // "Copy Loop as File": the loop's WAV file on the clipboard as a drag offers it.
    // False when the file could not be written (the user has been told).
    bool CopyLoop();
    // "Export Layers...": asks for a folder and writes the stems there; a folder that is not
    // empty gets a new folder named after the rhythm inside it. True when written.
    bool ExportLayers();

    // Passes of the loop in a dragged WAV file: 1, 2, 4 or 8 (remembered; 1 at first).
    int DragPasses() const { return passes_; }
    void setDragPasses(int passes);

    // The drag handle for the window, and a grip for a layer strip (a child of the strip).
    DragHandle* makeHandle(QWidget* parent);
    DragHandle* makeGrip(TrackController& strip);

    // The menu items: copy and stems after anchor in the File menu; "Drag Length" as a
    // submenu after anchor in the Options menu.
    void addFileItems(QMenu& file, QAction* anchor);
    QMenu* addDragLengthMenu(QMenu& options, QAction* anchor);

private:
    // The panel's layers as the exports take them.
    std::vector<LayerToSave> layers() const;
    // The bytes rendered with the loop as tabulon-render has it (beat clicks out, reverb
    // up to date); run(layers, mixScale) renders, the loop stopped and restarted around it
    // when it has to change.
    template <typename Render>
    auto renderAsDocument(bool changesLoop, Render render);
    // Writes bytes into the exports folder as name; the path, or empty after telling why.
    QString writeExport(const std::string& name, const std::vector<uint8_t>& bytes);
    void tell(const std::string& what, const std::string& reason);

    WindowHost& host_;
    int passes_ = 1;
};

}  // namespace tabulon
