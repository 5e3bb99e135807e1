// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The answers to the events of the layer strips: instrument choice, selection, mute,
// volume and balance, audition and the context menu.
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include "LayerChanges.h"
#include "LayerHint.h"
#include "NativePath.h"
#include "LayerPanel.h"
#include "LoopDisplay.h"
#include "MessagePrompt.h"
#include "SoundSelect.h"
#include "TrackController.h"
#include "Twips.h"
#include "clsReverbMonitor.h"
#include "clsTrack.h"

namespace tabulon {

namespace {

// Keeps what a layer would have shown, so that the panel can tell the user in one message.
class HeldMessage : public MessagePrompt {
public:
    MessageAnswer ShowMessage(const std::string& text, MessageButtons, const std::string&) override {
        held = text;
        return MessageAnswer::OK;
    }
    std::string held;
};

}  // namespace

void LayerPanel::connectStrip(TrackController& strip, int16_t Index) {
    TrackController* s = &strip;
    connect(s, &TrackController::SelectClick, this,
            [this, Index](float L, float T, float H, float W) { TC_SelectClick(Index, L, T, H, W); });
    connect(s, &TrackController::PatchChange, this,
            [this, Index](const QString& source, const QString& caption, bool builtIn) {
                TC_PatchChange(Index, source, caption, builtIn);
            });
    connect(s, &TrackController::MadeSelected, this, [this, Index] { TC_MadeSelected(Index); });
    connect(s, &TrackController::MutedChange, this, [this, Index](bool bMuted) { TC_MutedChange(Index, bMuted); });
    connect(s, &TrackController::VolumeChange, this, [this, Index](float v) { TC_VolumeChange(Index, v); });
    connect(s, &TrackController::PanChange, this, [this, Index](float p) { TC_PanChange(Index, p); });
    connect(s, &TrackController::TrackChange, this, [this] { TC_TrackChange(); });
    connect(s, &TrackController::NoteChange, this, [this] { TC_NoteChange(); });
    connect(s, &TrackController::PlayClick, this, [this, Index](bool) { TC_PlayClick(Index); });
    connect(s, &TrackController::RightClick, this, [this, Index] { TC_RightClick(Index); });
    connect(s, &TrackController::SoloChange, this, [this, Index] { ToggleSolo(Index); });
    connect(s, &TrackController::AddNoteClick, this, [this, Index] { emit AddNoteRequested(TrackNumFromIndex(Index)); });
    connect(s, &TrackController::EditClick, this, [this, Index](float L, float T, float H, float W) {
        emit EditNotesRequested(TrackNumFromIndex(Index), L, T, H, W);
    });
}

void LayerPanel::restartIfPlaying(bool wasPlaying) {
    if (wasPlaying) host_.StartMaster(1, 1, 1);
}

void LayerPanel::SoundSelect1_ClickSelect(int16_t iRequestingTrack, const QString& strSoundSelect,
                                          const QString& strCaption, bool iBuiltIn) {
    if (TrackController* strip = TC(iRequestingTrack)) strip->ClickSelect(strSoundSelect, strCaption, iBuiltIn);
}

void LayerPanel::TC_SelectClick(int16_t Index, float Left, float Top, float Height, float Width) {
    // The loop plays on while the menu is open.
    TrackController* strip = TC(Index);
    QWidget* window = host_.Window();
    if (!strip || !window) return;
    // Just below the name panel, in the window's coordinates.
    const QPoint below = window->mapFromGlobal(strip->mapToGlobal(pointTw(Left, double(Top) + Height)));
    const float left = float(twips(below.x()));
    const float top = float(twips(below.y()));
    // The layer's own built-in instrument carries the check mark.
    const clsTrack& layer = strip->Track();
    controls_.SoundSelect1->MarkCurrent(strip->Loaded() && layer.SourceType() == -1
                                            ? QString::fromStdString(layer.SourcePath()).trimmed()
                                            : QString());
    controls_.SoundSelect1->mnuShape()->setEnabled(strip->Loaded() && isLayer(Index));
    controls_.SoundSelect1->PopMenus(Index, window, left, top, left + Width);
}

void LayerPanel::TC_PatchChange(int16_t Index, const QString& source, const QString& caption, bool builtIn) {
    TrackController* strip = TC(Index);
    if (!strip) return;
    // The strip stopped the sound for the change but kept the playing flag (TC_TrackChange).
    const bool wasPlaying = host_.bMasterPlaying();
    host_.DealWithMe();
    clsTrack& layer = strip->Track();
    const bool wasLayer = isLayer(Index);
    const clsTrack::Sound soundBefore = layer.CurrentSound();
    const bool wasAdded = layer.IsAdded();
    if (wasAdded) layer.setIsAdded(false);
    const bool loaded = loadNewSound(*strip, source, caption, builtIn, wasLayer);
    // Back into the loop with the new sound, or with the old one when the new one failed:
    // a layer whose box reads unmuted is always heard.
    if (wasAdded) layer.setIsAdded(true);
    if (!loaded) {
        strip->UndoInstrumentChoice();
        restartIfPlaying(wasPlaying);
        return;
    }

    if (!isLayer(Index)) TrackControls_.push_back(Index);
    ConfirmNewTrack();
    host_.setFileSaved(false);
    // The first-note hint belongs to the first layer alone; a second one ends it.
    if (TrackControls_.size() == 1 && strip->NoteCount() <= 0)
        addInfo_->setVisible(host_.ShowTips());
    else if (TrackControls_.size() > 1)
        addInfo_->hide();
    host_.PosDisplay1().Refresh();
    setRandomNoteEnabled(true);
    const int number = TrackNumFromIndex(Index);
    if (!wasLayer)
        host_.RecordChange(new LayerPresence(host_, true, number));
    else
        host_.RecordChange(new LayerInstrument(host_, number, {soundBefore, strip->PreviousInstrument()},
                                               {layer.CurrentSound(), strip->ShownInstrument()}));
    // A playing loop plays on with the new sound (the device plays one or the other); a
    // silent one lets the user hear the sound alone.
    if (wasPlaying)
        host_.StartMaster(1, 1, 1);
    else
        strip->Play();
}

bool LayerPanel::loadNewSound(TrackController& strip, const QString& source, const QString& caption, bool builtIn,
                              bool wasLayer) {
    clsTrack& layer = strip.Track();
    HeldMessage held;
    layer.setMessagePrompt(&held);
    std::string reason;
    try {
        bool ok = false;
        const std::string path = builtIn ? source.toStdString() : nativePath(source);
        if (builtIn)
            ok = layer.LoadTrackWave(path, true);
        else if (strip.ImportedImage())
            ok = layer.LoadTrackImage(path, strip.ImportedImage());
        else
            ok = layer.LoadTrackWave(path, false);
        if (!ok) reason = held.held.empty() ? std::string("the sound was refused") : held.held;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    layer.setMessagePrompt(&host_.Messages());
    if (reason.empty()) return true;
    host_.Messages().ShowMessage("\"" + caption.toStdString() + "\" could not be loaded (" + reason + ").\n" +
                                     (wasLayer ? "The layer keeps its previous instrument."
                                               : "No new layer was started."),
                                 MessageButtons::OKWarning, kMessageTitle);
    return false;
}

void LayerPanel::TC_MadeSelected(int16_t Index) {
    TrackController* chosen = TC(Index);
    // A strip without an instrument never holds the selection.
    if (!chosen || !chosen->Loaded()) return;
    host_.DealWithMe();
    for (int16_t index : TrackControls_) {
        TrackController* strip = TC(index);
        if (index != Index && strip && strip->Selected()) strip->setSelected(false);
    }
    showLayersOnDisplay(Index);
}

void LayerPanel::TC_MutedChange(int16_t Index, bool bMuted) {
    TrackController* strip = TC(Index);
    if (!strip) return;
    // A mute set other than by a solo ends the solos: the boxes become the user's mutes.
    const LayerSolo soloBefore = Solo_;
    if (!Soloing_) endSolos();
    host_.DisableForm();
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();
    const bool wasSelected = strip->Selected();
    if (wasSelected) host_.DealWithMe();
    strip->Track().setIsAdded(!bMuted);
    if (wasSelected) SelectFirstNonMutedLayer();
    // A single audible layer is always the selected one.
    const int16_t only = OnlyUnMutedLayer();
    if (only > 0 && !TC(only)->Selected()) TC(only)->setSelected(true);
    host_.EnableForm();
    host_.setFileSaved(false);
    if (!MutingSeveral_ && isLayer(Index)) {
        // One box: the step is this layer's box alone (a programmatic change reports
        // before its box turns, a click after).
        const int number = TrackNumFromIndex(Index);
        std::vector<bool> after = mutes();
        after[size_t(number - 1)] = bMuted;
        std::vector<bool> before = after;
        before[size_t(number - 1)] = !bMuted;
        host_.RecordChange(new LayerMutes(host_,
                                          (bMuted ? QStringLiteral("Mute Layer %1") : QStringLiteral("Un-mute Layer %1"))
                                              .arg(number),
                                          {std::move(before), soloBefore}, {std::move(after), Solo_}));
    }
    restartIfPlaying(wasPlaying);
}

void LayerPanel::TC_VolumeChange(int16_t Index, float sNewVolume) {
    TrackController* strip = TC(Index);
    if (!strip) return;
    host_.DisableForm();
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();
    const float before = strip->Track().Volume();
    strip->Track().setVolume(sNewVolume);
    host_.EnableForm();
    host_.setFileSaved(false);
    if (isLayer(Index))
        host_.RecordChange(new LayerShaping(host_, LayerShaping::Slider::Volume, TrackNumFromIndex(Index), before,
                                            strip->Track().Volume()));
    restartIfPlaying(wasPlaying);
}

void LayerPanel::TC_PanChange(int16_t Index, float sNewPan) {
    TrackController* strip = TC(Index);
    if (!strip) return;
    host_.DisableForm();
    const bool wasPlaying = host_.bMasterPlaying();
    host_.StopAll();
    const float before = strip->Track().Pan();
    strip->Track().setPan(sNewPan);
    host_.EnableForm();
    host_.setFileSaved(false);
    if (isLayer(Index))
        host_.RecordChange(new LayerShaping(host_, LayerShaping::Slider::Balance, TrackNumFromIndex(Index), before,
                                            strip->Track().Pan()));
    restartIfPlaying(wasPlaying);
}

// Raised just before a volume, balance or mute change: the sound stops but the playing flag
// stays, so that the change's handler still restarts the loop.
void LayerPanel::TC_TrackChange() {
    host_.StopSound();
    host_.setFileSaved(false);
    host_.ReverbMonitor().setMasterChanged(true);
}

void LayerPanel::TC_NoteChange() {
    host_.setFileSaved(false);
    ResetLoopDisplay();
}

void LayerPanel::TC_PlayClick(int16_t Index) {
    host_.StopAll();
    if (TrackController* strip = TC(Index)) strip->Track().PlayBuffer();
}

void LayerPanel::TC_RightClick(int16_t Index) {
    TrackController* strip = TC(Index);
    if (!strip) return;
    ContextLayer_ = Index;
    const QString number = strip->Caption().section('.', 0, 0);
    mnuSoloLayer_->setText("Solo Layer " + number);
    mnuDeleteLayer_->setText("Delete Layer " + number);
    mnuTrackContext_->popup(QCursor::pos());
}

}  // namespace tabulon
