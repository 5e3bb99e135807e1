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

void LayerPanel::SoloSelectedLayer() {
    const int16_t index = SelectedTrackIndex();
    if (!isLayer(index)) return;
    ContextLayer_ = index;
    mnuSoloLayer_Click();
}

void LayerPanel::ScrollToLayer(int layer) {
    QScrollBar* scroll = controls_.scrTracks;
    if (!scroll || !scroll->isEnabled()) return;
    const int shown = LayerCount() + 1 - scroll->maximum();  // rows in view
    const int row = layer - 1;
    if (row < scroll->value())
        scroll->setValue(row);
    else if (row >= scroll->value() + shown)
        scroll->setValue(row - shown + 1);
}

void LayerPanel::mnuSoloLayer_Click() {
    if (!isLayer(ContextLayer_)) return;
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();
    const std::vector<bool> before = mutes();
    // A second Solo on the layer that plays alone un-solos: every layer sounds again.
    const int number = TrackNumFromIndex(ContextLayer_);
    const bool soloed = std::count(before.begin(), before.end(), false) == 1 && !before[size_t(number - 1)];
    MutingSeveral_ = true;
    // Each strip whose box changes reports it and is mixed out or in by TC_MutedChange.
    const std::vector<int16_t> layers = TrackControls_;
    for (int16_t index : layers)
        if (TrackController* strip = TC(index)) strip->setMuted(!soloed && index != ContextLayer_);
    MutingSeveral_ = false;
    recordMutes((soloed ? QStringLiteral("Un-solo Layer %1") : QStringLiteral("Solo Layer %1")).arg(number), before);
    SelectFirstNonMutedLayer();
    host_.ReverbMonitor().setMasterChanged(true);
    ResetLoopDisplay();
    host_.PosDisplay1().RefreshNotes();
    restartIfPlaying(wasPlaying);
}

void LayerPanel::mnuDeleteLayer_Click() { DeleteLayer(ContextLayer_); }

void LayerPanel::DeleteLayer(int16_t Index) {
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
    const int handle = DetachLayer(layer);
    host_.ReverbMonitor().setMasterChanged(true);
    host_.setFileSaved(false);
    ConfirmNewTrack();
    host_.RecordChange(new LayerPresence(host_, false, layer, handle));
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
    const std::vector<int16_t> layers = TrackControls_;
    progress.Max_Let(int16_t(layers.size()), std::string(muted ? "Muting tracks..." : "Restoring tracks..."));
    const std::vector<bool> before = mutes();
    MutingSeveral_ = true;
    // Each strip whose box changes reports it and is mixed out or in by TC_MutedChange.
    for (int16_t index : layers) {
        if (TrackController* strip = TC(index)) strip->setMuted(muted);
        progress.Advance();
    }
    MutingSeveral_ = false;
    recordMutes(muted ? QStringLiteral("Mute All Layers") : QStringLiteral("Un-mute All Layers"), before);
    setRandomNoteEnabled(!muted);
    host_.ReverbMonitor().setMasterChanged(true);
    ResetLoopDisplay();
    restartIfPlaying(wasPlaying);
    host_.EnableForm();
}

}  // namespace tabulon
