// A stand-in for the main window, for testing the commands that live beside it without the
// whole window: a real loop display, progress bar and layer strips over the real rhythm
// model and engine (virtual audio device), a transport that really stops and starts the
// loop and counts what it was asked, and prompts that tests answer.
#pragma once

#include <QApplication>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "LoopDisplay.h"
#include "LoopInfo.h"
#include "PromptDoubles.h"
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
        play_stop();
        display_->StopPlay();
        playing = false;
        ++stops;
    }
    void StopSound() override {
        play_stop();
        display_->StopPlay();
    }
    void StartMaster(int16_t bar, int16_t beat, int16_t tick) override {
        ++starts;
        lastStart = {bar, beat, tick};
        if (reverb_.MasterChanged()) reverb_.UpdateReverb(*statusBar_, song_.UnitDelay());
        if (play_start(song_.Bars(), song_.BeatsPerBar()) != 0) {
            messages.ShowMessage("Couldn't open wave output device.", MessageButtons::OK, kMessageTitle);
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
        window_.setEnabled(false);
    }
    void EnableForm() override {
        ++enables;
        window_.setEnabled(true);
    }
    bool bFileSaved() const override { return saved; }
    void setFileSaved(bool value) override { saved = value; }
    StatusBar& StatusBar1() override { return *statusBar_; }
    LoopDisplay& PosDisplay1() override { return *display_; }
    MessagePrompt& Messages() override { return messages; }
    FileDialogPrompt& Dialogs() override { return dialogs; }
    LayerAccess& Layers() override { return layers; }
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

private:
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
