// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's side of the layers panel: the strips (one per layer, stacked top to bottom,
// and always one empty "{new layer}" strip below them), their numbering, layout and
// scrolling, the answers to every event a strip raises, the panel's buttons (mute all,
// un-mute all), the strip context menu (solo, delete), the two hint panels, and the layer
// queries the other commands use.
//
// Strips live in TC, a control array: element 0 is the hidden template, the others are
// created at run time and may leave holes when deleted. TrackControls holds the control
// indices of the strips that carry an instrument, in top-to-bottom order; a layer's number
// is its 1-based place there.
//
// Every change that alters what the loop sounds like stops the loop, makes the change and
// starts the loop again from its first beat if it was playing (WindowHost's transport).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "LayerSolo.h"
#include "WindowHost.h"

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QWidget;

namespace tabulon {

class LayerHint;
class ShapeCommand;
class SoundSelect;
class TrackController;

// The window's controls the panel works with. The bed, the scroll bar, the chooser and the
// buttons are required; the rest may be null.
struct LayerPanelControls {
    QWidget* picTrackBed = nullptr;
    QScrollBar* scrTracks = nullptr;
    SoundSelect* SoundSelect1 = nullptr;
    QAbstractButton* cmdMuteAll = nullptr;
    QAbstractButton* cmdAllOn = nullptr;
    QAbstractButton* cmdAddRandomNote = nullptr;
    // "&Normal Notes" and "&Single Notes": a click toggles the check mark.
    QAction* mnuNormalNotes = nullptr;
    QAction* mnuSingleNotes = nullptr;
    // The header above the bed; its height places the bed when scrolling. Without it the
    // bed's top when the panel is made counts as the top at scroll position 0.
    QWidget* picTrackHeader = nullptr;
};

class LayerPanel : public QObject, public LayerAccess {
    Q_OBJECT
public:
    // Runs addOn on every strip the panel has and makes from now on (the window gives each
    // a drag grip this way).
    void setStripAddOn(std::function<void(TrackController&)> addOn);
    static constexpr int kStripHeight = 375;  // twips

    LayerPanel(WindowHost& host, const LayerPanelControls& controls, QObject* parent = nullptr);
    ~LayerPanel() override;

    // ---- LayerAccess ----------------------------------------------------------------------
    int LayerCount() const override { return int(TrackControls_.size()); }
    TrackController& Strip(int layer) override;
    int SelectedLayer() const override;
    void SelectLayer(int layer) override;
    bool AllLayersMuted() const override;
    void RemoveAllLayers() override { RemoveAllLayers(true); }
    TrackController& AddLayer() override;
    void RefreshLayer(int layer) override;
    void LayersAdded() override;
    void ResetLoopDisplay() override;
    bool AddInfoShowing() const override;
    void HideAddInfo() override;
    void HideHints() override;
    void DeleteSelectedLayer() override { DeleteLayer(-1); }
    int DetachLayer(int layer) override;
    int ReattachLayer(int handle, int layer) override;
    void SwapLayers(int from, int to) override;
    void RenameLayer(int layer, const QString& name) override;
    void DestroyDetached(int handle) override;
    bool UserMuted(int layer, bool shown) const override;
    LayerSolo Solo() const override { return Solo_; }
    void RestoreSolo(const LayerSolo& solo) override;

    // ---- The strips -----------------------------------------------------------------------
    TrackController& Template() const;
    // The strip with control index Index, null for a hole or beyond the array.
    TrackController* TC(int Index) const;
    // Highest control index in use (0: only the template).
    int TCUpperBound() const { return int(TC_.size()) - 1; }
    // Strips in existence, the template included.
    int TCCount() const;
    const std::vector<int16_t>& TrackControls() const { return TrackControls_; }
    // Every strip, the template included, takes this width (the window's layout).
    void setStripWidth(float twipsWide);

    // ---- Queries and operations on the layers --------------------------------------------
    // Control index of the first selected layer in panel order, -1 when none is.
    int16_t SelectedTrackIndex() const;
    // 1-based place of Index among the layers, 0 when it is not a layer.
    int16_t TrackNumFromIndex(int16_t Index) const;
    // The one unmuted layer's control index when exactly one is unmuted, else 0; enables
    // the random-note button exactly when some layer is unmuted.
    int16_t OnlyUnMutedLayer();
    void SelectFirstNonMutedLayer();
    // Removes every strip but the template (the layers go without being mixed out: the
    // caller reallocates the loop next); AddNewStrip puts the empty strip back.
    void RemoveAllLayers(bool AddNewStrip);
    // Adds the empty strip when the last strip carries an instrument or there is none.
    void ConfirmNewTrack();
    // Deletes the layer with control index Index (-1: the selected one) after asking.
    void DeleteLayer(int16_t Index);

    // ---- The keyboard's layer commands ----------------------------------------------------
    // Selects the nearest heard layer above (step -1) or below (step 1) the selected one and
    // scrolls it into view; false when there is none.
    bool SelectNeighbour(int step);
    // Mutes the selected layer (the selection moves on, as for a click on its box).
    void MuteSelectedLayer();
    // Solo on the selected layer (ToggleSolo).
    void SoloSelectedLayer();
    // Solo on or off for the layer with control index Index. Soloed layers alone are heard;
    // the mutes the user set are kept aside when the first solo begins and come back when
    // the last one ends. The selection stays unless its layer goes quiet. A mute set any
    // other way (a mute box, mute all) ends every solo, the boxes as they are.
    void ToggleSolo(int16_t Index);
    // Scrolls the strips until the layer's strip shows.
    void ScrollToLayer(int layer);

    // ---- Layer commands (one undo step each; layer 0: the selected one) ----------------
    // A copy of the layer (sound, shape, volume, balance, mute, name, kept notes) right
    // below it, selected.
    void DuplicateLayer(int layer = 0);
    // Asks for a new name for the layer and gives it; a name a document cannot keep is
    // refused with the reason.
    void AskLayerName(int layer = 0);
    // The layer changes places with its neighbour above (step -1) or below (step 1); the
    // selection goes with it. False at the top or bottom.
    bool MoveLayer(int step, int layer = 0);

    // ---- Buttons, menus, scroll bar ------------------------------------------------------
    void cmdMuteAll_Click();
    void cmdAllOn_Click();
    void mnuSoloLayer_Click();
    void mnuDeleteLayer_Click();
    void scrTracks_Change();
    // The chooser's answer, passed on to the strip that asked.
    void SoundSelect1_ClickSelect(int16_t iRequestingTrack, const QString& strSoundSelect, const QString& strCaption,
                                  bool iBuiltIn);

    // A whole kit, one new layer per instrument (up to kMostLayers in all), recorded as one
    // step: kitFile is its drumkit.xml or SoundFont; empty asks the user for one. When the
    // rhythm has layers the user is asked first. A kit that cannot be read is one message
    // and changes nothing; instruments refused or cut to the import limit are told once.
    void LoadKit(const QString& kitFile);
    // The most layers a rhythm reaches by loading a kit.
    static constexpr int kMostLayers = 64;

    // The "Shape..." command of the instrument menu.
    ShapeCommand& Shaping() const { return *Shaping_; }

    QMenu* mnuTrackContext() const { return mnuTrackContext_; }
    QAction* mnuSoloLayer() const { return mnuSoloLayer_; }
    QAction* mnuDeleteLayer() const { return mnuDeleteLayer_; }
    int16_t ContextLayer() const { return ContextLayer_; }

    // ---- Hint panels (the window's timer blinks their pointers) ----------------------------
    QWidget* picNewLayerInfo() const;
    QWidget* picAddInfo() const;
    QLabel* imgLayerPointer() const;
    QLabel* imgAddInfo() const;

signals:
    // "Add NEW note" on a layer's strip (the strip is selected first).
    void AddNoteRequested(int layer);
    // "Edit OLD notes" on a layer's strip, with the button's place in the strip (twips).
    void EditNotesRequested(int layer, float Left, float Top, float Height, float Width);
    // The strips were laid out again; the window updates the scroll range.
    void StripsLaidOut();

private:
    std::function<void(TrackController&)> stripAddOn_;
    void LayoutLayerStrips();
    TrackController& AddLayerStrip(bool AddToLayers);
    void attachLayer(TrackController& strip);
    void connectStrip(TrackController& strip, int16_t Index);
    void destroyStrip(int Index);
    bool isLayer(int16_t Index) const;
    void restartIfPlaying(bool wasPlaying);
    void setRandomNoteEnabled(bool enabled);
    void setMuteForAll(bool muted);
    // The mute boxes of every layer in order, and the change to them recorded as one step.
    std::vector<bool> mutes();
    void recordMutes(const QString& text, const std::vector<bool>& before, const LayerSolo& soloBefore);
    bool isDetached(int Index) const { return Detached_.count(Index) > 0; }
    // The loop display's outline of the selected layer's cells (selected: its control
    // index, -1 for none) and the tooltips that list the layers sounding in each cell.
    void showLayersOnDisplay(int16_t selected);

    // Strip event handlers (Index: the strip's control index).
    void TC_SelectClick(int16_t Index, float Left, float Top, float Height, float Width);
    void TC_PatchChange(int16_t Index, const QString& source, const QString& caption, bool builtIn);
    void TC_MadeSelected(int16_t Index);
    void TC_MutedChange(int16_t Index, bool bMuted);
    void TC_VolumeChange(int16_t Index, float sNewVolume);
    void TC_PanChange(int16_t Index, float sNewPan);
    void TC_TrackChange();
    void TC_NoteChange();
    void TC_PlayClick(int16_t Index);
    void TC_RightClick(int16_t Index);
    // Loads the chosen sound into the strip's layer; on failure tells the user why and
    // leaves the layer's sound as it was.
    bool loadNewSound(TrackController& strip, const QString& source, const QString& caption, bool builtIn,
                      bool wasLayer);

    WindowHost& host_;
    LayerPanelControls controls_;
    std::vector<QPointer<TrackController>> TC_;
    std::vector<int16_t> TrackControls_;
    // Strips of layers that were deleted or whose adding was undone: hidden, kept for a redo
    // or an undo that brings them back at their place.
    std::set<int> Detached_;
    // Set while one command mutes several layers: their strips' changes are one step.
    bool MutingSeveral_ = false;
    // Solo: the soloed layers, the user's mutes from before the first solo, and whether the
    // mute boxes are being set by a solo.
    LayerSolo Solo_;
    bool Soloing_ = false;
    void showSolos();
    void endSolos();
    // Sets the boxes (by control index) as one command, then the Solo buttons.
    void setBoxes(const LayerSolo::Mutes& boxes);
    // What every box shows under the solo in force.
    LayerSolo::Mutes soloBoxes() const;
    int16_t ContextLayer_ = 0;
    double bedTopAtZeroTw_ = 0;  // the bed's top at scroll position 0, twips
    QMenu* mnuTrackContext_ = nullptr;
    QAction* mnuSoloLayer_ = nullptr;
    QAction* mnuDeleteLayer_ = nullptr;
    LayerHint* newLayerInfo_ = nullptr;
    LayerHint* addInfo_ = nullptr;
    ShapeCommand* Shaping_ = nullptr;
};

}  // namespace tabulon
