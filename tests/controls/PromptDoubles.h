// A file dialog and a message box that tests answer: the dialog hands out queued answers and
// records what it was asked; the message box records its texts and gives a set answer.
#pragma once

#include <QStringList>
#include <deque>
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
        FileDialogAnswer answer;
        if (!answers.empty()) {
            answer.path = answers.front();
            answers.pop_front();
            answer.accepted = !answer.path.isEmpty();
        }
        return answer;
    }
    FileDialogAnswer GetSaveFile(const FileDialogRequest& request) override {
        requests.push_back(request);
        return {};
    }
    std::deque<QString> answers;
    std::vector<FileDialogRequest> requests;
};

class ScriptedMessages : public MessagePrompt {
public:
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, const std::string& title) override {
        texts.push_back(text);
        titles.push_back(title);
        this->buttons.push_back(buttons);
        return buttons == MessageButtons::OK ? MessageAnswer::OK : answer;
    }
    MessageAnswer answer = MessageAnswer::Yes;
    std::vector<std::string> texts;
    std::vector<std::string> titles;
    std::vector<MessageButtons> buttons;
};

}  // namespace tabulon::testing
