// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileCommands.h"
#include "NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QWidget>
#include <exception>
#include <vector>

#include "DocumentContent.h"
#include "DocumentError.h"
#include "DocumentReader.h"
#include "DocumentSave.h"
#include "DocumentWriter.h"
#include "FileDialogPrompt.h"
#include "LoopDisplay.h"
#include "LoopInfo.h"
#include "MessagePrompt.h"
#include "PathNames.h"
#include "ReverbPresets.h"
#include "RhythmSwing.h"
#include "StatusBar.h"
#include "TrackController.h"
#include "WindowHost.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"
#include "clsTrack.h"

namespace tabulon {

namespace {

// A QSettings can be neither copied nor moved, so the object is built directly in the caller. Each
// read or write uses its own short-lived one, and naming the organisation and application here
// makes the store independent of the names set on the application object.
QSettings recentPaths() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

QString readRecentPath(const char* key, const QString& fallback) {
    return recentPaths().value(QStringLiteral("RecentPaths/") + QLatin1String(key), fallback).toString();
}

void writeRecentPath(const char* key, const QString& folder) {
    recentPaths().setValue(QStringLiteral("RecentPaths/") + QLatin1String(key), folder);
}

// Paths pass through this conversion on their way to the document reader and writer, which take a
// std::string.
std::string toPath(const QString& path) { return nativePath(path); }

QString folderOf(const QString& path) { return pathFromNative(FolderOf(nativePath(path))); }
QString fileNameOf(const QString& path) { return pathFromNative(FileNameOf(nativePath(path))); }

const QString kOpenTitle = QStringLiteral("Open Tabulon File");
const QString kOpenFilter = QStringLiteral("Tabulon Files (*.tbn)");
const QString kSaveTitle = QStringLiteral("Save As Tabulon File");
const QString kSaveFilter = QStringLiteral("Tabulon File (*.tbn)");

QString reverbToolTip(int16_t index) {
    return QStringLiteral("Reverb (") + QString::fromStdString(ReverbPresetCaption(index)) + QLatin1Char(')');
}

}  // namespace

FileCommands::FileCommands(WindowHost& host) : host_(host) {}

QString FileCommands::Caption() const { return QStringLiteral("Tabulon - ") + fileNameOf(CurrentFile_); }

void FileCommands::showCaption() {
    // The host may have no window, and then there is no caption to set.
    if (QWidget* window = host_.Window()) window->setWindowTitle(Caption());
}

void FileCommands::showRhythmCaptionsOfDocument() {
    host_.ShowRhythmCaptions(TempoInfoCaption(host_.Song().Tempo()),
                             TitleCaption(QString::fromStdString(host_.Info().Title())));
}

LoopInfo& FileCommands::LoopInfo1() { return host_.Info(); }

void FileCommands::ShowRhythmCaptions(const QString& tempoInfo, const QString& title) {
    host_.ShowRhythmCaptions(tempoInfo, title);
}

void FileCommands::setFileSaved(bool saved) { host_.setFileSaved(saved); }

int16_t FileCommands::Swing() { return CurrentSwing(host_); }
void FileCommands::setSwing(int16_t percent) { SetSwing(host_, percent); }

// ---- New ---------------------------------------------------------------------------------

bool FileCommands::NewFile(int16_t Tempo, int16_t Bars, int16_t Beats, int16_t Ticks) {
    // The loop plays on under the question; only the new rhythm stops it.
    if (!NoUnSaved()) return false;
    // Comes after the question, so a cancelled New has touched nothing, and before the layers and
    // the loop are replaced, so nothing is playing while they change.
    host_.StopAll();
    host_.DisableForm();
    host_.DealWithMe();
    host_.ClearHistory();
    host_.Layers().RemoveAllLayers();

    clsSongStructure& song = host_.Song();
    // Off while the loop gets its new shape; the beat clicks step further down turns it on again.
    song.setMetronomeOn(false);
    song.SetStructure(Bars, Beats, Ticks, Tempo);
    song.setChosenSwing(0);
    // The display keeps its own copy of the shape, which has to be changed together with the
    // song's.
    host_.PosDisplay1().SetStructure(Bars, Beats, Ticks);

    IsUntitled_ = true;
    // An empty rhythm counts as saved, so New or Open right after it asks no question.
    host_.setFileSaved(true);
    CurrentFile_ = QString::fromLatin1(kUntitled);

    // Beat clicks on: the menu command checks the item and pastes the clicks; an item that
    // is already checked only needs the clicks pasted into the fresh loop.
    if (host_.BeatClicksChecked())
        song.setMetronomeOn(true);
    else
        host_.ToggleBeatClicks();
    // These commands flip their item, so they run only when it is checked; calling them without
    // the test would switch an unchecked option on.
    if (host_.NormalNotesChecked()) host_.ToggleNormalNotes();
    if (host_.SingleNotesChecked()) host_.ToggleSingleNotes();

    host_.setReverbPresetIndex(0);
    host_.setReverbToolTip(reverbToolTip(0));
    if (!host_.ReverbItemChecked(WindowHost::kReverbOff)) host_.RunReverbItem(WindowHost::kReverbOff);
    // The loop is new: whatever the reverb buffer holds belongs to the old one.
    host_.ReverbMonitor().setMasterChanged(true);

    showCaption();
    host_.Layers().HideAddInfo();
    host_.setRandomNoteEnabled(false);
    host_.EnableForm();
    return true;
}

void FileCommands::NewFileOnStart() {
    // Set before NewFile, which switches the clicks on, so that they are made at this volume.
    host_.Song().setMetroVolume(0.075f);
    // Makes NoUnSaved inside NewFile answer true without asking. This is what lets the call below
    // go through unconditionally, also when OpenLoop uses it to recover from a failure.
    host_.setFileSaved(true);
    // The order here is tempo, bars, beats, ticks, whereas SetStructure and ResetStructure take
    // the tempo last.
    NewFile(120, 1, 4, 4);
    // NewFile itself sets only the window caption, so the tempo and title captions are brought up
    // to date here.
    showRhythmCaptionsOfDocument();
}

// ---- Open --------------------------------------------------------------------------------

QString FileCommands::CommandLinePath(const QString& argument) {
    QString path = argument;
    qsizetype first = 0;
    qsizetype last = path.size();
    while (first < last && path.at(first) == QLatin1Char(' ')) ++first;
    while (last > first && path.at(last - 1) == QLatin1Char(' ')) --last;
    // With two blanks before and one after a five-character name, first is 2 and last is 7, so
    // mid(2, 5) takes the name alone. An argument of blanks only ends with first equal to last and
    // gives an empty path.
    path = path.mid(first, last - first);
    if (path.startsWith(QLatin1Char('"'))) {
        // The first and the last character go; a lone quotation mark leaves nothing.
        path = path.size() >= 2 ? path.mid(1, path.size() - 2) : QString();
    }
    return path;
}

void FileCommands::OpenCommandLine(const QString& argument) {
    const QString path = CommandLinePath(argument);
    // An argument that is empty, all blanks or just a pair of quotation marks opens nothing and
    // leaves the present rhythm alone.
    if (!path.isEmpty()) OpenFile(path);
}

QString FileCommands::InvalidFileMessage(const QString& FILENAME, const std::string& reason) {
    if (reason.empty()) return QLatin1Char('\'') + FILENAME + QStringLiteral("'\nis not a valid Tabulon file.");
    return QLatin1Char('\'') + FILENAME + QStringLiteral("'\ncannot be opened: ") + QString::fromStdString(reason) +
           QLatin1Char('.');
}

QString FileCommands::SaveFailedMessage(const std::string& reason) {
    return QStringLiteral("The rhythm could not be saved.\n") + QString::fromStdString(reason);
}

void FileCommands::OpenFile(const QString& FILENAME) {
    // The loop plays on under the question and the file dialog; it stops only to read the
    // chosen file, and plays on if that fails.
    host_.DealWithMe();
    // Answering Yes saves first, and the opening goes on only if that save succeeded.
    if (!NoUnSaved()) return;

    QString path = FILENAME;
    if (path == QLatin1String(kNoFile)) {
        FileDialogRequest request;
        request.title = kOpenTitle;
        request.filter = kOpenFilter;
        request.folder = readRecentPath("LastSaved", QString());
        const FileDialogAnswer answer = host_.Dialogs().GetOpenFile(request);
        if (!answer.accepted) {
            host_.PosDisplay1().Refresh();
            // Nothing has been stopped or replaced yet, so a cancelled dialog needs no restart and
            // no restoring.
            return;
        }
        path = answer.path;
    }

    // Has to be read before StopAll; it decides whether the old loop is started again when the
    // file cannot be opened.
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();

    if (!OpenLoop(path)) {
        // The rhythm that was there stays as it was, and plays on if it played.
        host_.Messages().ShowMessage(InvalidFileMessage(path, OpenError_).toStdString(), MessageButtons::OKWarning,
                                     kMessageTitle);
        host_.PosDisplay1().Refresh();
        if (wasPlaying) host_.StartMaster(1, 1, 1);
        return;
    }

    writeRecentPath("LastOpened", folderOf(path));
    IsUntitled_ = false;
    // Name and flags change only once OpenLoop has succeeded. Setting the saved flag this late
    // also overrides whatever the option commands and new strips may have done to it.
    host_.setFileSaved(true);
    CurrentFile_ = path;
    showCaption();
    showRhythmCaptionsOfDocument();

    host_.ReverbMonitor().setMasterChanged(true);
    host_.Layers().HideAddInfo();
    host_.ResizeFormElements();
    host_.PosDisplay1().Refresh();
    // Unlike the failure path, this does not depend on wasPlaying: an opened rhythm plays even if
    // the old one was silent.
    host_.StartMaster(1, 1, 1);
}

// Works in two stages. The file is first read whole into a local document, where a failure costs
// nothing; only then are the old layers removed and the document applied, the options set, the
// strips filled and the display redrawn.
bool FileCommands::OpenLoop(const QString& FILENAME) {
    clsSongStructure& song = host_.Song();
    const OpenContext context{song, host_.StatusBar1(), &host_.Messages(), nullptr};
    OpenedDocument document;
    // Cleared on every call, so that an earlier failure's reason cannot show up in a later
    // message.
    OpenError_.clear();
    try {
        document = ReadDocument(toPath(FILENAME), context);
    } catch (const std::exception& e) {
        OpenError_ = e.what();
        host_.StatusBar1().Max_Let(0, std::string());
        return false;  // nothing of the rhythm has been touched
    }

    LayerAccess& layers = host_.Layers();
    try {
        // The history's steps belong to the rhythm being replaced.
        host_.ClearHistory();
        // The old strips go before ApplyDocument changes the song, so no layer of the old rhythm
        // is left beside the new shape.
        layers.RemoveAllLayers();
        ApplyDocument(document, context);
        song.setChosenSwing(0);  // an opened rhythm's notes carry its swing
        host_.Info() = document.Info;
        // The document's options become the menus' check marks, each through its own
        // command. The clicks end switched off whatever the document says, so only a
        // checked item needs its command.
        if (host_.BeatClicksChecked()) host_.ToggleBeatClicks();
        applyOpenedOptions(document.Options.NormalNotes, document.Options.SingleNotes, document.Options.ReverbOn,
                           document.Options.ReverbTypeIndex);

        // The reader has shown "Loading tracks..." while it read the layers; the strips
        // take them over now.
        for (OpenedLayer& opened : document.Layers) {
            TrackController& strip = layers.AddLayer();
            strip.setCD1(&host_.Dialogs());
            strip.setMessagePrompt(&host_.Messages());
            // The layer's content is moved into the strip, so document.Layers must not be relied
            // on after this loop.
            strip.OpenObject_ret_AudioIncluded(std::move(opened));
            strip.EnabledEdit();
        }

        // The display needs the new shape before ResetLoopDisplay has the layers dump their notes
        // into it.
        host_.PosDisplay1().SetStructure(song.Bars(), song.BeatsPerBar(), song.TicksPerBeat());
        ResetLoopDisplay();
        SelectFirstNonMutedLayer();
        if (host_.BeatClicksChecked()) host_.ToggleBeatClicks();
    } catch (const std::exception&) {
        // The document was checked whole, so only a lack of memory gets here, with the rhythm
        // half replaced: a new one is left in its place.
        NewFileOnStart();
        return false;
    }
    return true;
}

void FileCommands::applyOpenedOptions(bool normalNotes, bool singleNotes, bool reverbOn, int16_t reverbIndex) {
    // The command flips the item, so it runs only when menu and document differ: document on and
    // menu off toggles once, both on does nothing.
    if (normalNotes != host_.NormalNotesChecked()) host_.ToggleNormalNotes();
    if (singleNotes != host_.SingleNotesChecked()) host_.ToggleSingleNotes();
    // Stored even when the reverb is off, so the document's preset stays the chosen one; SaveFile
    // writes it back from there.
    host_.setReverbPresetIndex(reverbIndex);
    if (reverbOn) {
        if (!host_.ReverbItemChecked(reverbIndex)) host_.RunReverbItem(reverbIndex);
    } else {
        if (!host_.ReverbItemChecked(WindowHost::kReverbOff)) host_.RunReverbItem(WindowHost::kReverbOff);
        // Set after the off command, so the tip names the document's preset although the reverb is
        // silent.
        host_.setReverbToolTip(reverbToolTip(reverbIndex));
    }
}

void FileCommands::ResetLoopDisplay() {
    LoopDisplay& display = host_.PosDisplay1();
    // Clears once, lets each unmuted layer add its notes, and refreshes only at the end, so the
    // notes are shown when all the layers are in.
    display.ClearNotes(false);
    LayerAccess& layers = host_.Layers();
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) {
        TrackController& strip = layers.Strip(layer);
        if (!strip.Muted()) strip.Track().DumpNotes(display, host_.Song());
    }
    display.RefreshNotes();
}

void FileCommands::SelectFirstNonMutedLayer() {
    LayerAccess& layers = host_.Layers();
    // The random-layer button serves whenever some layer is heard.
    host_.setRandomNoteEnabled(!layers.AllLayersMuted());
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) {
        if (!layers.Strip(layer).Muted()) {
            // Layers count from 1: with layer 1 muted and layer 2 heard, layer 2 is selected. When
            // every layer is muted, or there is none, the loop runs out and the selection stays as
            // it was.
            layers.SelectLayer(layer);
            return;
        }
    }
}

// ---- Save --------------------------------------------------------------------------------

// What the window adds to the model's records: the options as the menus show them and each
// layer with its strip's settings, in layer order.
struct FileCommands::WindowDocument {
    DocumentOptions options;
    std::vector<LayerToSave> layers;
};

// Gathers a snapshot of options and strip settings, but each entry only points at the strip's own
// track. The result must therefore be used before any layer is removed, as both callers do.
FileCommands::WindowDocument FileCommands::collectDocument() {
    WindowDocument document;
    document.options.BeatClicks = host_.BeatClicksChecked();
    document.options.NormalNotes = host_.NormalNotesChecked();
    document.options.SingleNotes = host_.SingleNotesChecked();
    document.options.ReverbOn = host_.ReverbSwitchedOn();
    document.options.ReverbTypeIndex = host_.ReverbPresetIndex();
    LayerAccess& layers = host_.Layers();
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) {
        TrackController& strip = layers.Strip(layer);
        StripSettings settings = strip.SaveObject();
        settings.Muted = layers.UserMuted(layer, settings.Muted);  // never a solo's mutes
        document.layers.push_back(LayerToSave{&strip.Track(), std::move(settings)});
    }
    return document;
}

void FileCommands::SaveLoop(const QString& FILENAME) {
    const WindowDocument document = collectDocument();
    // The qualifier is needed: inside the class the bare name finds this one-argument member and
    // hides the library's function. Exceptions pass on to the caller here, whereas SaveFile
    // catches them and shows a message.
    tabulon::SaveLoop(toPath(FILENAME),
                      SaveContent{host_.Info(), document.options, host_.Song(), document.layers}, host_.StatusBar1());
}

bool FileCommands::SaveFile(bool SaveAs) {
    // Saving only reads the rhythm, so the loop plays on through the dialog and the writing.
    auto finish = [&](bool saved) {
        host_.EnableForm();
        return saved;
    };

    QString target;
    SaveKind kind = SaveKind::Save;
    // An untitled rhythm is tested first inside, so it counts as a first save even when Save As
    // was chosen.
    if (IsUntitled_ || SaveAs) {
        FileDialogRequest request;
        request.title = kSaveTitle;
        request.filter = kSaveFilter;
        if (IsUntitled_) {
            kind = SaveKind::FirstSave;
            request.fileName = QStringLiteral("untitled");
            request.folder = readRecentPath("LastSaved", QString());
        } else {
            kind = SaveKind::SaveAs;
            request.fileName = fileNameOf(CurrentFile_);
            // The dialog starts beside the current document; if its path yields no file name, the
            // remembered folder serves instead.
            request.folder = request.fileName.isEmpty() ? readRecentPath("LastSaved", QString()) : folderOf(CurrentFile_);
        }
        const FileDialogAnswer answer = host_.Dialogs().GetSaveFile(request);
        // A plain return, because the form has not been disabled yet; the exits further down go
        // through finish, which enables it again.
        if (!answer.accepted || answer.path.isEmpty()) return false;
        target = answer.path;
    } else {
        target = CurrentFile_;
    }
    host_.DisableForm();

    std::string note;
    try {
        // Collected inside the try block, so a failure while gathering the layers ends in the same
        // message as a failed write.
        const WindowDocument document = collectDocument();
        note = SaveDocument(toPath(target), SaveContent{host_.Info(), document.options, host_.Song(), document.layers},
                            host_.StatusBar1());
    } catch (const std::exception& e) {
        host_.StatusBar1().Max_Let(0, std::string());
        host_.Messages().ShowMessage(SaveFailedMessage(e.what()).toStdString(), MessageButtons::OKWarning, kMessageTitle);
        // Leaves before the name, the untitled mark and the saved flag are touched, so the user
        // can try again with everything as it was.
        return finish(false);
    }

    // A plain Save writes to the path it already has, so only the two kinds that went through the
    // dialog change the name and the remembered folder.
    if (kind != SaveKind::Save) {
        CurrentFile_ = target;
        writeRecentPath("LastSaved", folderOf(target));
    }
    IsUntitled_ = false;
    host_.setFileSaved(true);
    showCaption();
    // The note continues the sentence, so it has to be a clause without its own full stop. It does
    // not turn the result into a failure: the caller still gets true.
    if (!note.empty()) host_.Messages().ShowMessage("The rhythm is saved, but " + note + ".", MessageButtons::OK, kMessageTitle);
    return finish(true);
}

bool FileCommands::NoUnSaved() {
    if (host_.bFileSaved()) return true;
    switch (host_.Messages().ShowMessage(UnsavedQuestion().toStdString(), MessageButtons::YesNoCancel, kMessageTitle)) {
        // Passes on the result of the save, so a cancelled file dialog or a failed write also
        // holds the caller back, and unsaved work is not replaced.
        case MessageAnswer::Yes: return SaveFile(false);
        case MessageAnswer::No: return true;
        // Cancel, like an answer that is neither Yes nor No, means the caller must not go on.
        default: return false;
    }
}

QString FileCommands::UnsavedQuestion() const {
    if (IsUntitled_) return QString::fromLatin1(kUnsavedQuestion);
    // Shows the file name without its folder: /x/beat.tbn gives "Save changes to beat.tbn?".
    return QStringLiteral("Save changes to ") + fileNameOf(CurrentFile_) + QLatin1Char('?');
}

// ---- Structure ---------------------------------------------------------------------------

void FileCommands::ResetStructure(int16_t Bars, int16_t Beats, int16_t Ticks, int16_t Tempo) {
    // The properties dialog leaves the loop playing; the rebuilt loop is heard at once.
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();
    host_.DisableForm();
    clsSongStructure& song = host_.Song();
    // Remembered because the clicks are switched off for the rebuild; they get this state back
    // once the song has its new shape.
    const bool clicks = song.MetronomeOn();
    song.setMetronomeOn(false);
    host_.DealWithMe();

    LayerAccess& layers = host_.Layers();
    // Every layer is marked as not added, muted or not, before the loop is rebuilt; the last loop
    // marks only the unmuted ones again.
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) layers.Strip(layer).Track().setIsAdded(false);
    // Must be compared before SetStructure overwrites the old shape. Going from tempo 120 to 90
    // with the same bars, beats and ticks skips the fitting, so the notes stay as they are.
    if (Bars != song.Bars() || Beats != song.BeatsPerBar() || Ticks != song.TicksPerBeat())
        for (int layer = 1; layer <= layers.LayerCount(); ++layer)
            layers.Strip(layer).Track().VerifyNotes(Bars, Beats, Ticks);

    song.SetStructure(Bars, Beats, Ticks, Tempo);
    LoopDisplay& display = host_.PosDisplay1();
    // Song and display both have the new shape before any layer dumps its notes below.
    display.SetStructure(Bars, Beats, Ticks);
    song.setMetronomeOn(clicks);

    display.ClearNotes(false);
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) {
        TrackController& strip = layers.Strip(layer);
        strip.EnabledEdit();
        // A muted strip is still refreshed for the new shape, but its track stays marked as not
        // added and its notes are not drawn.
        if (strip.Muted()) continue;
        strip.Track().setIsAdded(true);
        strip.Track().DumpNotes(display, song);
    }
    display.RefreshNotes();
    // The loop's content has been rebuilt, so what the reverb holds no longer matches it.
    host_.ReverbMonitor().setMasterChanged(true);
    host_.EnableForm();
    if (wasPlaying) host_.StartMaster(1, 1, 1);
}

}  // namespace tabulon
