// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopDragCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <exception>

#include "DragHandle.h"
#include "ExportFiles.h"
#include "FileDialogPrompt.h"
#include "IconNames.h"
#include "LayerStems.h"
#include "MenuPlacement.h"
#include "MessagePrompt.h"
#include "MidiExport.h"
#include "StatusBar.h"
#include "SteadyLevelOption.h"
#include "StudioExport.h"
#include "TrackController.h"
#include "WavExport.h"
#include "WindowHost.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"

namespace tabulon {

namespace {

// Renders the loop or single layers to files and hands them to other programs by drag, by
// clipboard or as stems in a chosen folder. Drags and the copy command go through LoopFile or
// LayerFile, which produce bytes, store them through writeExport and return a path for
// MimeDataFor; an empty path means that nothing is offered. WAV data and stems are rendered inside
// renderAsDocument, while MIDI data is built straight from the song. The pass count is shared by
// the loop and layer drags, but the stems export does not use it. Handles and menu items call back
// into this object, so it has to outlive them.
QSettings programSettings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

constexpr const char* kLastStemsFolder = "RecentPaths/LastStems";
constexpr int kPassChoices[] = {1, 2, 4, 8};

bool validPasses(int passes) {
    for (int choice : kPassChoices)
        if (choice == passes) return true;
    return false;
}

}  // namespace

LoopDragCommands::LoopDragCommands(WindowHost& host) : host_(host) {
    // A missing setting gives 1, and text that is no number becomes 0. Values outside
    // kPassChoices, such as 0 or 3, fall back to 1 here, so passes_ always starts as a listed
    // choice.
    const int stored = programSettings().value(kDragLengthKey, 1).toInt();
    passes_ = validPasses(stored) ? stored : 1;
}

void LoopDragCommands::setDragPasses(int passes) {
    // An unlisted count leaves both passes_ and the stored setting as they were.
    if (!validPasses(passes)) return;
    passes_ = passes;
    QSettings settings = programSettings();
    settings.setValue(kDragLengthKey, passes);
    settings.sync();
}

// Strips count from 1 but the list from 0, so layer n sits at index n - 1. Entries are built from
// the address of the strip's track, so use the list only while the strips exist.
std::vector<LayerToSave> LoopDragCommands::layers() const {
    std::vector<LayerToSave> out;
    LayerAccess& panel = host_.Layers();
    for (int layer = 1; layer <= panel.LayerCount(); ++layer) {
        TrackController& strip = panel.Strip(layer);
        out.push_back({&strip.Track(), strip.SaveObject()});
    }
    return out;
}

// Puts the song into its render state, calls render with the mix scale and puts the clicks back.
// Since work holds references to locals of this call, ChangeLoop has to run it before returning.
template <typename Render>
auto LoopDragCommands::renderAsDocument(bool changesLoop, Render render) {
    clsSongStructure& song = host_.Song();
    clsReverbMonitor& reverb = host_.ReverbMonitor();
    const bool clicks = song.MetronomeOn();
    // The call inside decltype is never executed; it only supplies the type. That type must be
    // default constructible and not void, because work fills the result from inside.
    decltype(render(0.0f)) result{};
    std::exception_ptr failure;
    auto work = [&] {
        // tabulon-render opens a document with the beat clicks off: so does this render.
        if (clicks) {
            // Marking the master as changed makes the reverb update below run again, this time
            // without the clicks in it.
            song.setMetronomeOn(false);
            reverb.setMasterChanged(true);
        }
        try {
            // The level the record command renders at (steady or peak, as the option says).
            SteadyLevelOption::apply(host_);
            if (reverb.MasterChanged()) reverb.UpdateReverb(host_.StatusBar1(), song.UnitDelay());
            result = render(mixOutputScale());
        } catch (...) {
            // The exception is held back so that the clicks are restored and ChangeLoop can finish
            // after a failed render too.
            failure = std::current_exception();
        }
        if (clicks) {
            // The reverb now matches the loop without clicks, so it is marked as outdated again
            // for the next update.
            song.setMetronomeOn(true);
            reverb.setMasterChanged(true);
        }
    };
    // Reading the loop may go on while it plays; changing it may not.
    if (changesLoop || clicks || reverb.MasterChanged())
        host_.ChangeLoop(work, false, false);
    else
        work();
    if (failure) std::rethrow_exception(failure);
    return result;
}

void LoopDragCommands::tell(const std::string& what, const std::string& reason) {
    host_.Messages().ShowMessage(what + "\n" + reason, MessageButtons::OK, kMessageTitle);
}

// Handles its own failures, so a write error brings one message and does not also reach the
// callers' "could not be rendered" handlers.
QString LoopDragCommands::writeExport(const std::string& name, const std::vector<uint8_t>& bytes) {
    try {
        const std::string path = writeExportFile(exportsFolder(), name, bytes);
        return QFile::decodeName(QByteArray::fromStdString(path));
    } catch (const std::exception& e) {
        tell("The file for the drag could not be written.", e.what());
        return QString();
    }
}

QString LoopDragCommands::LoopFile(bool midi) {
    try {
        const std::vector<LayerToSave> all = layers();
        if (midi) {
            const std::vector<uint8_t> bytes = buildMidiFile(host_.Song(), host_.Info(), all);
            return writeExport(safeFileName(loopExportName(host_.Info(), host_.Song())) + ".mid", bytes);
        }
        RenderOptions options;
        options.passes = int16_t(passes_);
        options.steadyLevel = SteadyLevelOption::On();
        // The scale is ignored here, as the level choice travels in the options. Passing false
        // lets the loop play on, unless clicks are on or the reverb is outdated.
        const std::vector<uint8_t> bytes = renderAsDocument(false, [&](float) { return renderImage(options); });
        return writeExport(safeFileName(loopExportName(host_.Info(), host_.Song(), passes_)) + ".wav", bytes);
    } catch (const std::exception& e) {
        tell("The loop could not be rendered.", e.what());
        return QString();
    }
}

QString LoopDragCommands::LayerFile(int layer, bool midi) {
    // A number outside 1 to LayerCount gives an empty path without any message.
    if (layer < 1 || layer > host_.Layers().LayerCount()) return QString();
    try {
        const std::vector<LayerToSave> all = layers();
        const std::size_t index = std::size_t(layer - 1);
        // Passes apply to the WAV stem alone, so the MIDI name is asked for with 1.
        const std::string name = loopExportName(host_.Info(), host_.Song(), midi ? 1 : passes_) + " - " +
                                 layerName(all[index], layer);
        if (midi) return writeExport(safeFileName(name) + ".mid", layerMidiFile(host_.Song(), host_.Info(), all, index));
        const std::vector<uint8_t> bytes = renderAsDocument(
            true, [&](float scale) { return renderLayerStem(host_.Song(), all, index, scale, passes_); });
        return writeExport(safeFileName(name) + ".wav", bytes);
    } catch (const std::exception& e) {
        tell("The layer could not be rendered.", e.what());
        return QString();
    }
}

// The caller owns the returned object until it passes it on. For "/tmp/my beat.wav" the URL
// escapes the space, while the string pair holds "samplefile:/tmp/my beat.wav" unescaped.
QMimeData* LoopDragCommands::MimeDataFor(const QString& path, bool midi) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setData(QString::fromLatin1(kStringPairFormat),
                  (QString::fromLatin1(midi ? "importedproject:" : "samplefile:") + path).toUtf8());
    return data;
}

bool LoopDragCommands::CopyLoop() {
    const QString path = LoopFile(false);
    if (path.isEmpty()) return false;
    // The clipboard takes ownership of the data.
    QApplication::clipboard()->setMimeData(MimeDataFor(path, false));
    return true;
}

bool LoopDragCommands::ExportLayers() {
    FileDialogRequest request;
    request.title = QStringLiteral("Export Layers into a Folder");
    request.folder = programSettings().value(kLastStemsFolder).toString();
    const FileDialogAnswer answer = host_.Dialogs().GetFolder(request);
    if (!answer.accepted || answer.path.isEmpty()) return false;
    {
        QSettings settings = programSettings();
        // Stored before rendering, so the choice is remembered even if the export fails.
        settings.setValue(kLastStemsFolder, answer.path);
        settings.sync();
    }
    std::string folder = QFile::encodeName(QDir::fromNativeSeparators(answer.path)).toStdString();
    if (!stemFolderRefusal(folder).empty()) {
        // A folder that holds files gets a new one for the stems, named after the rhythm.
        const std::string base = folder + "/" + safeFileName(loopExportName(host_.Info(), host_.Song()));
        folder = base;
        // If "Beat" is refused as well, "Beat (2)" is tried, then "Beat (3)", until a name is
        // accepted.
        for (int number = 2; !stemFolderRefusal(folder).empty(); ++number)
            folder = base + " (" + std::to_string(number) + ")";
    }
    try {
        const std::vector<LayerToSave> all = layers();
        // The files are written inside the callback, so the loop stays stopped until the last stem
        // is done.
        renderAsDocument(true, [&](float) {
            return writeStems(folder, host_.Song(), host_.Info(), all, host_.ReverbSwitchedOn());
        });
        return true;
    } catch (const std::exception& e) {
        tell("The layers could not be exported.", e.what());
        return false;
    }
}

DragHandle* LoopDragCommands::makeHandle(QWidget* parent) {
    auto* handle = new DragHandle(QIcon(QString::fromLatin1(icons::DragLoop)), QString::fromUtf8(kHandleToolTip), parent);
    handle->setObjectName(QStringLiteral("cmdDragLoop"));
    handle->setSource([this](bool ctrl) -> QMimeData* {
        const QString path = LoopFile(ctrl);
        return path.isEmpty() ? nullptr : MimeDataFor(path, ctrl);
    });
    return handle;
}

DragHandle* LoopDragCommands::makeGrip(TrackController& strip) {
    auto* grip = new DragHandle(QIcon(QString::fromLatin1(icons::Grip)), QString::fromUtf8(kGripToolTip), &strip);
    grip->setObjectName(QStringLiteral("picGrip"));
    // Only a heard layer has a stem: the grip shows on it alone.
    grip->setActive([&strip] { return strip.Loaded() && !strip.Muted() && strip.Track().IsAdded(); });
    grip->setSource([this, &strip](bool ctrl) -> QMimeData* {
        LayerAccess& panel = host_.Layers();
        // The strip is found by address when the drag starts, so the grip needs no stored layer
        // number that could go stale.
        for (int layer = 1; layer <= panel.LayerCount(); ++layer) {
            if (&panel.Strip(layer) != &strip) continue;
            const QString path = LayerFile(layer, ctrl);
            return path.isEmpty() ? nullptr : MimeDataFor(path, ctrl);
        }
        return nullptr;  // the empty strip below the layers
    });
    return grip;
}

void LoopDragCommands::addFileItems(QMenu& file, QAction* anchor) {
    auto* copy = new QAction(QString::fromUtf8(kCopyCaption), &file);
    copy->setObjectName(QStringLiteral("mnuCopyLoop"));
    insertMenuItemAfter(file, anchor, copy);
    QObject::connect(copy, &QAction::triggered, &file, [this] { CopyLoop(); });
    auto* stems = new QAction(QString::fromUtf8(kStemsCaption), &file);
    stems->setObjectName(QStringLiteral("mnuExportLayers"));
    // Anchoring on copy rather than on anchor keeps the order anchor, copy, stems.
    insertMenuItemAfter(file, copy, stems);
    QObject::connect(stems, &QAction::triggered, &file, [this] { ExportLayers(); });
}

QMenu* LoopDragCommands::addDragLengthMenu(QMenu& options, QAction* anchor) {
    auto* menu = new QMenu(QString::fromUtf8(kDragLengthCaption), &options);
    menu->setObjectName(QStringLiteral("mnuDragLength"));
    // An action group is exclusive by default, so choosing one length unticks the others.
    auto* group = new QActionGroup(menu);
    for (int passes : kPassChoices) {
        auto* item = menu->addAction(passes == 1 ? QStringLiteral("&1 Pass") : QStringLiteral("&%1 Passes").arg(passes));
        item->setObjectName(QStringLiteral("mnuDragLength%1").arg(passes));
        item->setCheckable(true);
        // The tick is read from passes_ once, while the menu is built; afterwards clicks move it
        // through the group.
        item->setChecked(passes == passes_);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, menu, [this, passes] { setDragPasses(passes); });
    }
    insertMenuItemAfter(options, anchor, menu->menuAction());
    return menu;
}

}  // namespace tabulon
