// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A stand-in for the main window, for testing the commands that live beside it without the
// whole window: a real loop display, progress bar and layer strips over the real rhythm
// model and engine (virtual audio device), a transport that really stops and starts the
// loop and counts what it was asked, and prompts that tests answer.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "LoopDisplay.h"
#include "LoopInfo.h"
#include "PromptDoubles.h"
#include "SoundSelect.h"
#include "StatusBar.h"
#include "TrackController.h"
#include "Twips.h"
#include "WindowHost.h"
#include "clsReverbMonitor.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon::testing {

// The layers panel reduced to what other commands rely on: strips in order, one selected
// at most, selection resolving a pending review first (through the host's DealWithMe).
class LayersDouble : public LayerAccess {
public:
    LayersDouble(WindowHost& host, QWidget& bed) : host_(host), bed_(bed) {}

    int LayerCount() const override { return int(strips_.size()); }
    TrackController& Strip(int layer) override { return *strips_.at(size_t(layer - 1)); }
    int SelectedLayer() const override {
        for (size_t i = 0; i < strips_.size(); ++i)
            if (strips_[i]->Selected()) return int(i) + 1;
        return 0;
    }
    void SelectLayer(int layer) override { Strip(layer).setSelected(true); }
    bool AllLayersMuted() const override {
        for (TrackController* s : strips_)
            if (!s->Muted()) return false;
        return true;
    }
    void RemoveAllLayers() override {
        for (TrackController* s : strips_) delete s;
        strips_.clear();
    }
    TrackController& AddLayer() override {
        auto* strip = new TrackController(&bed_);
        const int number = LayerCount() + 1;
        strip->setGeometry(rectTw(0, 375.0 * (number - 1), 6735, 375));
        strip->setCaption(QString::number(number) + ".");
        strip->Track().setSongStructure(&host_.Song());
        strip->Track().setStatusBar(&host_.StatusBar1());
        strip->Track().setMessagePrompt(&host_.Messages());
        // Selecting a strip resolves a pending review and deselects the others.
        QObject::connect(strip, &TrackController::MadeSelected, strip, [this, strip] {
            host_.DealWithMe();
            for (TrackController* other : strips_)
                if (other != strip && other->Selected()) other->setSelected(false);
        });
        QObject::connect(strip, &TrackController::AddNoteClick, strip, [this, strip] {
            if (onAddNote) onAddNote(indexOf(strip));
        });
        QObject::connect(strip, &TrackController::EditClick, strip,
                         [this, strip](float left, float top, float height, float width) {
                             if (onEditNotes) onEditNotes(indexOf(strip), left, top, height, width);
                         });
        strip->show();
        strips_.push_back(strip);
        return *strip;
    }
    // ResetLoopDisplay: the counts of every unmuted layer's kept notes, afresh.
    void RefreshLayer(int layer) override {
        if (layer >= 1 && layer <= LayerCount()) Strip(layer).EnabledEdit();
        LoopDisplay& display = host_.PosDisplay1();
        display.ClearNotes(false);
        for (TrackController* s : strips_)
            if (!s->Muted()) s->Track().DumpNotes(display, host_.Song());
        display.RefreshNotes();
    }
    bool AddInfoShowing() const override { return addInfoVisible; }
    void HideAddInfo() override { addInfoVisible = false; }

    int indexOf(const TrackController* strip) const {
        for (size_t i = 0; i < strips_.size(); ++i)
            if (strips_[i] == strip) return int(i) + 1;
        return 0;
    }

    // What the strips' add-note and edit-notes buttons call, as the panel forwards them.
    std::function<void(int)> onAddNote;
    std::function<void(int, float, float, float, float)> onEditNotes;
    bool addInfoVisible = false;

private:
    WindowHost& host_;
    QWidget& bed_;
    std::vector<TrackController*> strips_;
};

class HostDouble : public WindowHost {
public:
    HostDouble() : layers(*this, *stripBed_) {
        set_volume_multiple(100.0f);
        window_.setGeometry(100, 80, px(9000), px(7000));
        display_->setGeometry(rectTw(120, 600, 6000, 2000));
        statusBar_->setGeometry(rectTw(0, 6600, 9000, 300));
        stripBed_->setGeometry(rectTw(120, 2700, 6735, 3800));
        setStructure(2, 4, 4, 120);
        makePanelControls();
    }
    ~HostDouble() override {
        play_stop();
        layers.RemoveAllLayers();
    }

    // A silent loop of the shape; the loop display laid out for it.
    void setStructure(int16_t bars, int16_t beats, int16_t ticks, int16_t tempo = 120) {
        song_.SetStructure(bars, beats, ticks, tempo);
        display_->SetStructure(bars, beats, ticks);
    }
    // A new layer with a built-in instrument, mixed in; returns its number.
    int addLayer(const char* key) {
        TrackController& strip = layers.AddLayer();
        strip.Track().LoadTrackWave(key, true);
        strip.Track().setIsAdded(true);
        strip.setLoaded(true);
        return layers.LayerCount();
    }

    // ---- WindowHost ---------------------------------------------------------------------
    QWidget* Window() override { return &window_; }
    clsSongStructure& Song() override { return song_; }
    LoopInfo& Info() override { return info_; }
    clsReverbMonitor& ReverbMonitor() override { return reverb_; }
    void StopAll() override {
        log << "StopAll";
        play_stop();
        display_->StopPlay();
        playing = false;
        ++stops;
    }
    void StopSound() override {
        log << "StopSound";
        play_stop();
        display_->StopPlay();
    }
    void StartMaster(int16_t bar, int16_t beat, int16_t tick) override {
        ++starts;
        log << QString("StartMaster(%1,%2,%3)").arg(bar).arg(beat).arg(tick);
        lastStart = {bar, beat, tick};
        if (reverb_.MasterChanged()) {
            reverb_.UpdateReverb(*statusBar_, song_.UnitDelay());
            ++reverbRebuilds;
        }
        if (play_start(song_.Bars(), song_.BeatsPerBar()) != 0) {
            messages.ShowMessage("Couldn't open wave output device.", MessageButtons::OKWarning, kMessageTitle);
            return;
        }
        playing = true;
    }
    bool bMasterPlaying() const override { return playing; }
    void ChangeLoop(const std::function<void()>& change, bool mixChanged, bool documentChanged) override {
        const bool wasPlaying = playing;
        StopAll();
        change();
        if (mixChanged) reverb_.setMasterChanged(true);
        if (documentChanged) saved = false;
        if (wasPlaying) StartMaster(1, 1, 1);
    }
    void DisableForm() override {
        ++disables;
        log << "DisableForm";
        window_.setEnabled(false);
    }
    void EnableForm() override {
        ++enables;
        log << "EnableForm";
        window_.setEnabled(true);
    }
    bool bFileSaved() const override { return saved; }
    void setFileSaved(bool value) override { saved = value; }
    StatusBar& StatusBar1() override { return *statusBar_; }
    LoopDisplay& PosDisplay1() override { return *display_; }
    MessagePrompt& Messages() override { return messages; }
    FileDialogPrompt& Dialogs() override { return dialogs; }
    LayerAccess& Layers() override { return panel ? *panel : static_cast<LayerAccess&>(layers); }
    bool ShowTips() const override { return tips; }
    bool NormalNotesChecked() const override { return normalNotes; }
    bool SingleNotesChecked() const override { return singleNotes; }
    void DealWithMe() override {
        ++dealWithMeCalls;
        if (onDealWithMe) onDealWithMe();
    }

    // ---- What tests look at and set -------------------------------------------------------
    struct Position {
        int16_t bar = 0, beat = 0, tick = 0;
    };
    bool playing = false;
    bool saved = true;
    bool tips = true;
    bool normalNotes = false, singleNotes = false;  // the Options menu's proposal options
    int starts = 0, stops = 0, disables = 0, enables = 0, dealWithMeCalls = 0;
    Position lastStart;
    std::function<void()> onDealWithMe;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;

    // ---- The layers panel's controls, for testing the panel itself ----------------------
    // Plug the panel in as `panel`; Layers() then answers with it instead of `layers`.
    LayerAccess* panel = nullptr;
    QWidget* picTracks = nullptr;
    QWidget* picTrackHeader = nullptr;
    QToolButton* cmdMuteAll = nullptr;
    QToolButton* cmdAllOn = nullptr;
    QToolButton* cmdAddRandomNote = nullptr;
    SoundSelect* SoundSelect1 = nullptr;
    QScrollBar* scrTracks = nullptr;
    QWidget* picTrackBed = nullptr;
    QAction* mnuNormalNotes = nullptr;
    QAction* mnuSingleNotes = nullptr;
    // The transport calls and form disabling in order, and the starts that rebuilt a stale reverb.
    QStringList log;
    int reverbRebuilds = 0;
    QStringList takeLog() {
        QStringList out = log;
        log.clear();
        return out;
    }

private:
    // The layers area as the window lays it out: header with the buttons and the hidden
    // chooser, the scroll bar, the bed below the header.
    void makePanelControls() {
        picTracks = new QWidget(&window_);
        picTracks->setGeometry(rectTw(60, 2880, 6975, 3135));
        picTrackHeader = new QWidget(picTracks);
        picTrackHeader->setGeometry(rectTw(30, 30, 6915, 1020));
        cmdMuteAll = new QToolButton(picTrackHeader);
        cmdAllOn = new QToolButton(picTrackHeader);
        cmdAddRandomNote = new QToolButton(picTrackHeader);
        cmdAddRandomNote->setEnabled(false);
        SoundSelect1 = new SoundSelect(picTrackHeader);
        SoundSelect1->hide();
        scrTracks = new QScrollBar(Qt::Vertical, picTracks);
        scrTracks->setGeometry(rectTw(6480, 1080, 315, 1815));
        scrTracks->setMaximum(0);
        scrTracks->setEnabled(false);
        picTrackBed = new QWidget(picTracks);
        picTrackBed->setGeometry(rectTw(0, 1140, 6675, 1875));
        auto* options = new QMenu("&Options", &window_);
        mnuNormalNotes = options->addAction("&Normal Notes");
        mnuSingleNotes = options->addAction("&Single Notes");
    }

    QWidget window_;
    LoopDisplay* display_ = new LoopDisplay(&window_);
    StatusBar* statusBar_ = new StatusBar(&window_);
    QWidget* stripBed_ = new QWidget(&window_);
    clsSongStructure song_;
    LoopInfo info_;
    clsReverbMonitor reverb_;

public:
    LayersDouble layers;
};

}  // namespace tabulon::testing
