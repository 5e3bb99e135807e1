// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window stand-in with what the document commands add: menu check marks for the
// options a document stores, a reverb menu that really switches the reverb, captions, and
// save dialogs that tests answer.
#pragma once

#include <QString>
#include <deque>

#include "HostDouble.h"
#include "ReverbPresets.h"

namespace tabulon::testing {

// Open and save dialogs answered from queues; an empty path cancels.
class AnsweredDialogs : public FileDialogPrompt {
public:
    // Answers are used up in the order they were queued, one per dialog, so a test queues them
    // before running the command that opens the dialogs.
    void willOpen(const QString& path) { opens.push_back(path); }
    // The accepted flag is derived from the path: "a.tbn" is queued as accepted, an empty string
    // as a refusal.
    void willSave(const QString& path, int filterIndex = 1) { saves.push_back({!path.isEmpty(), path, filterIndex}); }

    FileDialogAnswer GetOpenFile(const FileDialogRequest& request) override {
        // The request is recorded before the queue is looked at, so a dialog with no answer
        // waiting still shows up in requests.
        requests.push_back(request);
        FileDialogAnswer answer;
        if (!opens.empty()) {
            answer.path = opens.front();
            answer.accepted = !answer.path.isEmpty();
            opens.pop_front();
        }
        return answer;
    }
    FileDialogAnswer GetSaveFile(const FileDialogRequest& request) override {
        requests.push_back(request);
        // With nothing queued the caller gets a default-constructed answer, and front() is never
        // called on an empty deque.
        if (saves.empty()) return {};
        FileDialogAnswer answer = saves.front();
        saves.pop_front();
        return answer;
    }

    std::deque<QString> opens;
    std::deque<FileDialogAnswer> saves;
    std::vector<FileDialogRequest> requests;
};

// The layers panel as the document commands use it, with deleting a layer (mixed out
// first, as the panel does).
class DocumentLayers : public LayerAccess {
public:
    DocumentLayers(WindowHost& host, QWidget& bed) : host_(host), bed_(bed) {}
    // The strips are held by raw pointer and owned here.
    ~DocumentLayers() override { RemoveAllLayers(); }

    int LayerCount() const override { return int(strips_.size()); }
    // Layers count from 1, so layer 1 is strips_[0]. Layer 0 wraps to a huge index, and at()
    // throws for it as for any number past the end.
    TrackController& Strip(int layer) override { return *strips_.at(size_t(layer - 1)); }
    int SelectedLayer() const override { return selected_; }
    void SelectLayer(int layer) override {
        selected_ = layer;
        Strip(layer).setSelected(true);
    }
    // With no layers the loop finds nothing unmuted and the answer is true.
    bool AllLayersMuted() const override {
        for (TrackController* s : strips_)
            if (!s->Muted()) return false;
        return true;
    }
    void RemoveAllLayers() override {
        for (TrackController* s : strips_) delete s;
        strips_.clear();
        selected_ = 0;
    }
    TrackController& AddLayer() override {
        auto* strip = new TrackController(&bed_);
        // The strip is not in the list yet, so the count plus one is its own number: with two
        // layers present the caption is "3.".
        strip->setCaption(QString::number(LayerCount() + 1) + ".");
        strip->Track().setSongStructure(&host_.Song());
        strip->Track().setStatusBar(&host_.StatusBar1());
        strip->Track().setMessagePrompt(&host_.Messages());
        strips_.push_back(strip);
        // The reference outlives later growth of the vector, which moves only pointers; it ends
        // when the strip is deleted.
        return *strip;
    }
    void RefreshLayer(int layer) override { Strip(layer).EnabledEdit(); }
    bool AddInfoShowing() const override { return addInfoVisible; }
    void HideAddInfo() override { addInfoVisible = false; }

    void deleteLayer(int layer) {
        TrackController* strip = strips_.at(size_t(layer - 1));
        // The track leaves the mix while its strip still exists; the strip is deleted only after
        // its pointer is out of the list.
        strip->Track().setIsAdded(false);
        // Later layers move down by one: after deleting layer 2 of 3, the former layer 3 answers
        // to number 2. Numbers kept from before are then stale.
        strips_.erase(strips_.begin() + (layer - 1));
        delete strip;
        // 0 stands for no selection, whichever layer was selected before.
        selected_ = 0;
    }

    bool addInfoVisible = true;

private:
    WindowHost& host_;
    QWidget& bed_;
    std::vector<TrackController*> strips_;
    int selected_ = 0;
};

class DocumentHostDouble : public HostDouble {
public:
    FileDialogPrompt& Dialogs() override { return answered; }
    LayerAccess& Layers() override { return docLayers; }

    // A layer with a built-in instrument, mixed in; returns its number.
    int addBuiltin(const char* key) {
        TrackController& strip = docLayers.AddLayer();
        strip.ClickSelect(key, QStringLiteral("  ") + key + " ", true);
        strip.Track().LoadTrackWave(key, true);
        // Mixing in comes last, once the instrument is chosen and its wave loaded.
        strip.Track().setIsAdded(true);
        // AddLayer appends, so the count is the new layer's number.
        return docLayers.LayerCount();
    }
    // A layer with a WAV file from disk (stored from the file when saved), mixed in.
    int addWaveFile(const QString& path) {
        TrackController& strip = docLayers.AddLayer();
        strip.Track().LoadTrackWave(path.toStdString(), false);
        // Set directly, since this path does not go through ClickSelect as addBuiltin does.
        strip.setLoaded(true);
        strip.Track().setIsAdded(true);
        return docLayers.LayerCount();
    }

    bool BeatClicksChecked() const override { return clicksChecked; }
    void ToggleBeatClicks() override {
        // Read before StopAll, so the restart depends on the state before the stop. Playback
        // resumes at 1, 1, 1, not where it was interrupted.
        const bool wasPlaying = playing;
        StopAll();
        clicksChecked = !clicksChecked;
        Song().setMetronomeOn(clicksChecked);
        ReverbMonitor().setMasterChanged(true);
        if (wasPlaying) StartMaster(1, 1, 1);
    }
    bool NormalNotesChecked() const override { return normalNotes; }
    void ToggleNormalNotes() override { normalNotes = !normalNotes; }
    bool SingleNotesChecked() const override { return singleNotes; }
    void ToggleSingleNotes() override { singleNotes = !singleNotes; }

    int16_t ReverbPresetIndex() const override { return presetIndex; }
    // Changes the stored index alone; the reverb is switched in RunReverbItem.
    void setReverbPresetIndex(int16_t index) override { presetIndex = index; }
    bool ReverbSwitchedOn() const override { return reverbItem != kReverbOff; }
    bool ReverbItemChecked(int16_t item) const override { return reverbItem == item; }
    void RunReverbItem(int16_t item) override {
        const bool wasPlaying = playing;
        StopAll();
        reverbItem = item;
        // Switching off leaves presetIndex and the tool tip at the last preset, and SelectReverb
        // still receives that index along with false.
        if (item != kReverbOff) {
            presetIndex = item;
            reverbToolTip = QStringLiteral("Reverb (") + QString::fromStdString(ReverbPresetCaption(item)) + ")";
        }
        SelectReverb(ReverbMonitor(), item != kReverbOff, presetIndex);
        if (wasPlaying) StartMaster(1, 1, 1);
    }
    void setReverbToolTip(const QString& text) override { reverbToolTip = text; }

    void ShowRhythmCaptions(const QString& tempo, const QString& title) override {
        tempoInfo = tempo;
        titleInfo = title;
        // Shared with ResizeFormElements, so the counter gives the sum of both calls.
        ++layouts;
    }
    void ResizeFormElements() override { ++layouts; }
    void setRandomNoteEnabled(bool enabled) override { randomNoteEnabled = enabled; }
    void ShowHelp(int context) override { helpContexts.push_back(context); }

    // Declared before docLayers and therefore destroyed after it: the strips, built on this
    // widget, are deleted while it still exists.
    QWidget stripBed;
    // The host is still under construction here, which works because the DocumentLayers
    // constructor only stores the references; the host is first used in AddLayer.
    DocumentLayers docLayers{*this, stripBed};
    AnsweredDialogs answered;
    bool clicksChecked = false;
    bool normalNotes = false;
    bool singleNotes = false;
    int16_t presetIndex = 0;
    int16_t reverbItem = kReverbOff;
    QString reverbToolTip;
    QString tempoInfo;
    QString titleInfo;
    int layouts = 0;
    bool randomNoteEnabled = true;
    std::vector<int> helpContexts;
};

}  // namespace tabulon::testing
