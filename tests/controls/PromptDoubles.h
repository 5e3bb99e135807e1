// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A file dialog and a message box that tests answer: the dialog hands out queued answers and
// records what it was asked; the message box records its texts and gives a set answer.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "FileDialogPrompt.h"
#include "MessagePrompt.h"

namespace tabulon::testing {

class ScriptedDialogs : public FileDialogPrompt {
public:
    // The next open dialog picks path; an empty path cancels.
    void willOpen(const QString& path) { answers.push_back(path); }
    FileDialogAnswer GetOpenFile(const FileDialogRequest& request) override {
        requests.push_back(request);
        if (onAsk) onAsk();
        FileDialogAnswer answer;
        if (!answers.empty()) {
            answer.path = answers.front();
            answers.pop_front();
            answer.accepted = !answer.path.isEmpty();
        }
        return answer;
    }
    // The next save dialog picks path with the 1-based file type; an empty path cancels.
    // Without a queued answer a save dialog is cancelled.
    void willSave(const QString& path, int filterIndex = 1) { saveAnswers.push_back({!path.isEmpty(), path, filterIndex}); }
    FileDialogAnswer GetSaveFile(const FileDialogRequest& request) override {
        requests.push_back(request);
        if (onAsk) onAsk();
        FileDialogAnswer answer;
        if (!saveAnswers.empty()) {
            answer = saveAnswers.front();
            saveAnswers.pop_front();
        }
        return answer;
    }
    // The next folder dialog picks path; an empty path cancels, as does no queued answer.
    void willChooseFolder(const QString& path) { folderAnswers.push_back(path); }
    FileDialogAnswer GetFolder(const FileDialogRequest& request) override {
        requests.push_back(request);
        if (onAsk) onAsk();
        FileDialogAnswer answer;
        if (!folderAnswers.empty()) {
            answer.path = folderAnswers.front();
            folderAnswers.pop_front();
            answer.accepted = !answer.path.isEmpty();
        }
        return answer;
    }
    std::deque<QString> folderAnswers;
    // Runs while a dialog is open, as the user would see the program then.
    std::function<void()> onAsk;
    std::deque<QString> answers;
    std::deque<FileDialogAnswer> saveAnswers;
    std::vector<FileDialogRequest> requests;
};

class ScriptedMessages : public MessagePrompt {
public:
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, const std::string& title) override {
        texts.push_back(text);
        titles.push_back(title);
        if (onAsk) onAsk();
        this->buttons.push_back(buttons);
        return buttons == MessageButtons::YesNoCancel ? answer : MessageAnswer::OK;
    }
    // Runs while a message is shown.
    std::function<void()> onAsk;
    MessageAnswer answer = MessageAnswer::Yes;
    std::vector<std::string> texts;
    std::vector<std::string> titles;
    std::vector<MessageButtons> buttons;
};

}  // namespace tabulon::testing
