// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The panel's commands over several layers: solo, delete, mute all and un-mute all.
#include <QScrollBar>
#include <algorithm>
#include <string>

#include "LayerChanges.h"
#include "LayerHint.h"
#include "LayerPanel.h"
#include "LoopDisplay.h"
#include "MessagePrompt.h"
#include "StatusBar.h"
#include "TrackController.h"
#include "clsReverbMonitor.h"
#include "clsTrack.h"

namespace tabulon {

// Walks from the selected layer in strides of step, past muted and unloaded strips, and selects
// the first one left. With layer 2 of 4 selected, step 1 and layer 3 muted, it lands on layer 4.
// It does not wrap round: at either end it returns false and the selection stays. The step must
// not be 0, or the loop could stay on one layer.
bool LayerPanel::SelectNeighbour(int step) {
    const int selected = SelectedLayer();
    if (selected <= 0) return false;
    for (int layer = selected + step; layer >= 1 && layer <= LayerCount(); layer += step) {
        TrackController& strip = Strip(layer);
        if (strip.Muted() || !strip.Loaded()) continue;
        SelectLayer(layer);
        ScrollToLayer(layer);
        return true;
    }
    return false;
}

void LayerPanel::MuteSelectedLayer() {
    const int layer = SelectedLayer();
    if (layer > 0) Strip(layer).setMuted(true);
}

void LayerPanel::SoloSelectedLayer() { ToggleSolo(SelectedTrackIndex()); }

void LayerPanel::ToggleSolo(int16_t Index) {
    if (!isLayer(Index)) return;
    const bool wasPlaying = host_.bMasterPlaying();
    // The playing state is read before this stop, so that restartIfPlaying can bring the loop back
    // at the end.
    host_.StopAll();
    const std::vector<bool> before = mutes();
    const LayerSolo soloBefore = Solo_;
    LayerSolo::Mutes shown;
    for (int16_t index : TrackControls_)
        if (TrackController* strip = TC(index)) shown[index] = strip->Muted();
    // Asked before Toggle changes the solo state; the caption of the undo step and the choice of
    // selection below depend on the old answer.
    const bool soloing = !Solo_.IsSoloed(Index);
    const LayerSolo::Mutes after = Solo_.Toggle(Index, shown);
    // Held from before setBoxes, because muting the selected strip makes TC_MutedChange move the
    // selection to another layer.
    TrackController* selected = TC(SelectedTrackIndex());
    setBoxes(after);
    const int number = TrackNumFromIndex(Index);
    recordMutes((soloing ? QStringLiteral("Solo Layer %1") : QStringLiteral("Un-solo Layer %1")).arg(number), before,
                soloBefore);
    // The selection stays on a layer that is still heard; else the soloed layer takes it.
    if (selected && !selected->Muted())
        selected->setSelected(true);
    else if (soloing)
        SelectLayer(number);
    else
        SelectFirstNonMutedLayer();
    host_.ReverbMonitor().setMasterChanged(true);
    ResetLoopDisplay();
    host_.PosDisplay1().RefreshNotes();
    restartIfPlaying(wasPlaying);
}

void LayerPanel::setBoxes(const LayerSolo::Mutes& boxes) {
    // Soloing_ keeps TC_MutedChange from ending the solos, and MutingSeveral_ keeps it from
    // recording a step for each strip. Both must stay set while setMuted runs.
    Soloing_ = true;
    MutingSeveral_ = true;
    // Each strip whose box changes reports it and is mixed out or in by TC_MutedChange.
    for (const auto& [index, muted] : boxes)
        if (TrackController* strip = TC(index); strip && strip->Muted() != muted) strip->setMuted(muted);
    MutingSeveral_ = false;
    Soloing_ = false;
    showSolos();
}

// Works out from Solo_ what each box should show; the strips themselves are not changed here.
LayerSolo::Mutes LayerPanel::soloBoxes() const {
    LayerSolo::Mutes boxes;
    for (int16_t index : TrackControls_)
        if (TrackController* strip = TC(index)) boxes[index] = Solo_.ShownMuted(index, strip->Muted());
    return boxes;
}

void LayerPanel::showSolos() {
    for (int16_t index : TrackControls_)
        if (TrackController* strip = TC(index)) strip->setSoloed(Solo_.IsSoloed(index));
}

// Drops the solos but leaves the boxes as they stand, so what was muted by a solo stays muted.
void LayerPanel::endSolos() {
    if (!Solo_.Active()) return;
    Solo_.End();
    showSolos();
}

bool LayerPanel::UserMuted(int layer, bool shown) const {
    if (layer < 1 || layer > LayerCount()) return shown;
    // Layers count from 1 and TrackControls_ from 0: layer 3 is entry 2. Numbers outside the list
    // were answered above with the box as shown.
    return Solo_.UserMuted(TrackControls_[size_t(layer - 1)], shown);
}

void LayerPanel::RestoreSolo(const LayerSolo& solo) {
    if (solo == Solo_) return;
    // Solo_ must be replaced first, since soloBoxes reads it. Nothing is recorded on this path,
    // because setBoxes holds MutingSeveral_.
    Solo_ = solo;
    setBoxes(soloBoxes());
    ResetLoopDisplay();
}

void LayerPanel::ScrollToLayer(int layer) {
    QScrollBar* scroll = controls_.scrTracks;
    if (!scroll || !scroll->isEnabled()) return;
    // With 10 layers and a maximum of 7, 4 rows are in view. At value 2 these are rows 2 to 5;
    // layer 8 is row 7, so the value becomes 4 and the row appears at the bottom.
    const int shown = LayerCount() + 1 - scroll->maximum();  // rows in view
    const int row = layer - 1;
    if (row < scroll->value())
        scroll->setValue(row);
    else if (row >= scroll->value() + shown)
        scroll->setValue(row - shown + 1);
}

void LayerPanel::mnuSoloLayer_Click() { ToggleSolo(ContextLayer_); }

void LayerPanel::mnuDeleteLayer_Click() { DeleteLayer(ContextLayer_); }

void LayerPanel::DeleteLayer(int16_t Index) {
    // An Index of -1 stands for the selected layer. A strip that is not yet a layer is turned away
    // below.
    if (Index == -1) Index = SelectedTrackIndex();
    TrackController* strip = TC(Index);
    if (!strip || !isLayer(Index)) return;

    // The loop plays on under the question; it stops only while the layer goes.
    const std::string number = strip->Caption().section('.', 0, 0).toStdString();
    const MessageAnswer answer = host_.Messages().ShowMessage(
        "Are you sure you want to delete layer no. " + number + "?", MessageButtons::YesNoCancel, kMessageTitle);
    if (answer != MessageAnswer::Yes) return;
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();

    host_.DealWithMe();
    // The strip waits hidden for an undo; the recorded change destroys it when it goes.
    const int layer = TrackNumFromIndex(Index);
    // Copied before the layer is detached, so that the recorded change holds the solos as they
    // were with the layer present.
    const LayerSolo soloBefore = Solo_;
    const int handle = DetachLayer(layer);
    host_.ReverbMonitor().setMasterChanged(true);
    host_.setFileSaved(false);
    ConfirmNewTrack();
    // The false marks a layer that went; TC_PatchChange records true for one that came. The handle
    // from DetachLayer goes along with it.
    host_.RecordChange(new LayerPresence(host_, false, layer, handle, soloBefore));
    restartIfPlaying(wasPlaying);
}

void LayerPanel::cmdMuteAll_Click() { setMuteForAll(true); }

void LayerPanel::cmdAllOn_Click() { setMuteForAll(false); }

void LayerPanel::setMuteForAll(bool muted) {
    if (TrackControls_.empty()) return;
    const bool wasPlaying = host_.bMasterPlaying();
    host_.DisableForm();
    host_.StopAll();
    StatusBar& progress = host_.StatusBar1();
    // A copy, so the loop does not depend on TrackControls_ staying the same while the strips'
    // handlers run.
    const std::vector<int16_t> layers = TrackControls_;
    progress.Max_Let(int16_t(layers.size()), std::string(muted ? "Muting tracks..." : "Restoring tracks..."));
    const std::vector<bool> before = mutes();
    const LayerSolo soloBefore = Solo_;
    // Soloing_ is left unset here, unlike in setBoxes: the first box that changes ends the solos
    // through TC_MutedChange. That is why soloBefore is taken above.
    MutingSeveral_ = true;
    // Each strip whose box changes reports it and is mixed out or in by TC_MutedChange.
    for (int16_t index : layers) {
        if (TrackController* strip = TC(index)) strip->setMuted(muted);
        progress.Advance();
    }
    MutingSeveral_ = false;
    recordMutes(muted ? QStringLiteral("Mute All Layers") : QStringLiteral("Un-mute All Layers"), before,
                soloBefore);
    setRandomNoteEnabled(!muted);
    host_.ReverbMonitor().setMasterChanged(true);
    ResetLoopDisplay();
    restartIfPlaying(wasPlaying);
    host_.EnableForm();
}

}  // namespace tabulon
