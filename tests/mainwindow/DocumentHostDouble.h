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
    void willOpen(const QString& path) { opens.push_back(path); }
    void willSave(const QString& path, int filterIndex = 1) { saves.push_back({!path.isEmpty(), path, filterIndex}); }

    FileDialogAnswer GetOpenFile(const FileDialogRequest& request) override {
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
        if (saves.empty()) return {};
        FileDialogAnswer answer = saves.front();
        saves.pop_front();
        return answer;
    }

    std::deque<QString> opens;
    std::deque<FileDialogAnswer> saves;
    std::vector<FileDialogRequest> requests;
};

class DocumentHostDouble : public HostDouble {
public:
    FileDialogPrompt& Dialogs() override { return answered; }

    bool BeatClicksChecked() const override { return clicksChecked; }
    void ToggleBeatClicks() override {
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
    void setReverbPresetIndex(int16_t index) override { presetIndex = index; }
    bool ReverbSwitchedOn() const override { return reverbItem != kReverbOff; }
    bool ReverbItemChecked(int16_t item) const override { return reverbItem == item; }
    void RunReverbItem(int16_t item) override {
        const bool wasPlaying = playing;
        StopAll();
        reverbItem = item;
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
        ++layouts;
    }
    void ResizeFormElements() override { ++layouts; }
    void setRandomNoteEnabled(bool enabled) override { randomNoteEnabled = enabled; }
    void ShowHelp(int context) override { helpContexts.push_back(context); }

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
