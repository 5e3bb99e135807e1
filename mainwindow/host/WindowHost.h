// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the main window offers the commands that live beside it (layer panel, note review,
// proposals, file commands, record): the rhythm, the transport, the reverb, the progress
// bar and the prompts. The window implements it; the commands depend on this alone, so
// that each can be built and tested on its own.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "LayerSolo.h"

class QUndoCommand;
class QWidget;

namespace tabulon {

class FileDialogPrompt;
class LoopDisplay;
class LoopInfo;
class MessagePrompt;
class StatusBar;
class TrackController;
class clsReverbMonitor;
class clsSongStructure;
class clsTrack;

// The layers panel as the other commands see it. Layers are numbered from 1 in panel
// order; the empty "{new layer}" strip at the bottom is not counted.
class LayerAccess {
public:
    virtual ~LayerAccess() = default;
    virtual int LayerCount() const = 0;
    virtual TrackController& Strip(int layer) = 0;
    // The selected layer, 0 when none is.
    virtual int SelectedLayer() const = 0;
    virtual void SelectLayer(int layer) = 0;
    virtual bool AllLayersMuted() const = 0;
    // Removes every layer (a new or opened rhythm), leaving the one empty strip.
    virtual void RemoveAllLayers() = 0;
    // A new strip from the template above the empty one, numbered and laid out; the caller
    // gives it its layer and instrument.
    virtual TrackController& AddLayer() = 0;
    // Shows a layer's changed notes: note count, edit button, the loop display.
    virtual void RefreshLayer(int layer) = 0;

    // The first-note hint (picAddInfo): whether it shows now; hidden for good once a note
    // is kept.
    virtual bool AddInfoShowing() const { return false; }
    virtual void HideAddInfo() {}
    // The Delete key: deletes the selected layer after its confirmation question.
    virtual void DeleteSelectedLayer() {}
    // After a document's layers were added: the loop display refilled from the unmuted
    // layers, the empty strip at the bottom, the first unmuted layer selected.
    virtual void LayersAdded() {}
    // The loop display cleared and refilled from the unmuted layers.
    virtual void ResetLoopDisplay() {}
    // Both hint panels hidden at once (tips switched off).
    virtual void HideHints() {}

    // Undoing a new layer or redoing a deletion: the layer leaves the panel (its notes
    // leave the loop) while its strip is kept hidden, so that it can come back at its
    // place. Returns the strip's handle, -1 when there is no such layer.
    virtual int DetachLayer(int /*layer*/) { return -1; }
    // The detached strip comes back as layer number layer (the place it had); returns its
    // number.
    virtual int ReattachLayer(int /*handle*/, int /*layer*/) { return 0; }
    // The layers at from and to change places (undo and redo of a move).
    virtual void SwapLayers(int /*from*/, int /*to*/) {}
    // The name a layer's strip shows, as a document stores it.
    virtual void RenameLayer(int /*layer*/, const QString& /*name*/) {}
    // A detached strip that will not come back.
    virtual void DestroyDetached(int /*handle*/) {}

    // The mute the user set for a layer whose box shows shown: under a solo the mute kept
    // aside, else the box. This, not the box, is what a document stores.
    virtual bool UserMuted(int /*layer*/, bool shown) const { return shown; }
    // The solo in force, and a recorded one put back by undo or redo (the boxes follow).
    virtual LayerSolo Solo() const { return {}; }
    virtual void RestoreSolo(const LayerSolo& /*solo*/) {}
};

class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The window itself: parent of dialogs and pop-up menus, reference for placement.
    virtual QWidget* Window() = 0;

    // The current rhythm: its shape and clock, its texts.
    virtual clsSongStructure& Song() = 0;
    virtual LoopInfo& Info() = 0;
    virtual clsReverbMonitor& ReverbMonitor() = 0;

    // Transport. StopAll stops the loop and clears the flag; StopSound stops it and keeps
    // the flag; StartMaster rebuilds a stale reverb, starts the loop (from the given bar)
    // and sets the flag, or tells the user the device could not be opened.
    virtual void StopAll() = 0;
    virtual void StopSound() = 0;
    virtual void StartMaster(int16_t bar, int16_t beat, int16_t tick) = 0;
    // As StopAll, for a change after which StartMaster follows: the engine keeps the loop's
    // output device open, so the loop sounds again sooner. A caller that then leaves the
    // loop stopped calls StopAll, which closes the device.
    virtual void StopForRestart() { StopAll(); }
    virtual bool bMasterPlaying() const = 0;

    // The one stop-change-restart pattern: remembers whether the loop played, StopAll,
    // runs change, marks the mix changed for the reverb when mixChanged, marks the document
    // unsaved when documentChanged, and restarts from (1, 1, 1) if it was playing.
    virtual void ChangeLoop(const std::function<void()>& change, bool mixChanged = true,
                            bool documentChanged = true) = 0;

    // Hourglass and disabled window during long work, and back.
    virtual void DisableForm() = 0;
    virtual void EnableForm() = 0;

    // The document's saved flag and the window caption's file name.
    virtual bool bFileSaved() const = 0;
    virtual void setFileSaved(bool saved) = 0;

    // The window's controls that the commands use.
    virtual StatusBar& StatusBar1() = 0;
    virtual LoopDisplay& PosDisplay1() = 0;
    virtual MessagePrompt& Messages() = 0;
    virtual FileDialogPrompt& Dialogs() = 0;

    virtual LayerAccess& Layers() = 0;

    // "&Show Tips on Startup": whether hint panels are shown.
    virtual bool ShowTips() const = 0;

    // Resolves a note under review before an operation that would disturb it (another
    // layer selected, the selected layer muted, deleted or given another instrument, a new
    // or opened rhythm, a structure change): a proposal is deleted, a note under edit gets
    // its earlier values back and is kept. Does nothing while no note is under review.
    virtual void DealWithMe() {}

    // What the proposer learnt about a layer, or about the whole rhythm, no longer applies:
    // the layer is being deleted, or every layer goes for a new or opened rhythm.
    virtual void LayerForgotten(const clsTrack& /*layer*/) {}
    virtual void LayersForgotten() {}

    // ---- What the document commands (New, Open, Save, properties) use ------------------
    // Bodies here do nothing so that a host without these parts still builds; the window
    // overrides every one of them.

    // The options a rhythm document stores, as the menus show them, and the menu commands
    // that flip them (each runs the window's own handler, with its stop and restart).
    virtual bool BeatClicksChecked() const { return false; }
    virtual void ToggleBeatClicks() {}
    virtual bool NormalNotesChecked() const { return false; }
    virtual void ToggleNormalNotes() {}
    virtual bool SingleNotesChecked() const { return false; }
    virtual void ToggleSingleNotes() {}

    // The reverb as its menu and toggle show it. Item kReverbOff is "&Off"; 0..2 the presets.
    static constexpr int16_t kReverbOff = -1;
    // The window's reverb preset index (0..2), stored in documents.
    virtual int16_t ReverbPresetIndex() const { return 0; }
    virtual void setReverbPresetIndex(int16_t) {}
    // The reverb toggle's value.
    virtual bool ReverbSwitchedOn() const { return false; }
    virtual bool ReverbItemChecked(int16_t) const { return false; }
    // Runs the reverb menu command of item (kReverbOff or a preset index).
    virtual void RunReverbItem(int16_t) {}
    virtual void setReverbToolTip(const QString&) {}

    // The rhythm panel's captions (lblTempoInfo, lblTitle); lays the window out again.
    virtual void ShowRhythmCaptions(const QString& /*tempoInfo*/, const QString& /*title*/) {}
    virtual void ResizeFormElements() {}

    // Enables the random-note button (cmdAddRandomNote).
    virtual void setRandomNoteEnabled(bool) {}

    // Shows the help file's topic with this context number.
    virtual void ShowHelp(int /*context*/) {}

    // ---- The undo history ---------------------------------------------------------------
    // Takes a change the user has just made into the history, which owns it. A host without
    // a history, and any host while it undoes or redoes, deletes it.
    virtual void RecordChange(QUndoCommand* change);
    // One undo or redo step: a pending review resolved without being recorded, then change
    // inside the stop-change-restart pattern; nothing it does is recorded.
    virtual void ReplayChange(const std::function<void()>& change) { change(); }
    // Runs steps whose changes end in one recorded step (a dialog with Apply): the unsaved
    // marks they make belong to that step.
    virtual void AsOneStep(const std::function<void()>& steps) { steps(); }
    // Runs steps and records the changes they make as one step named text (a whole kit
    // loaded at once: one undo takes all its layers away).
    virtual void AsOneChange(const QString& /*text*/, const std::function<void()>& steps) { steps(); }
    // Forgets every recorded change (a new or opened rhythm).
    virtual void ClearHistory() {}
};

}  // namespace tabulon
