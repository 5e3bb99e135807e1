// The message box the window gives the model.
#pragma once

#include <string>

namespace tabulon {

enum class MessageButtons { OK, YesNoCancel };
enum class MessageAnswer { OK, Yes, No, Cancel };

inline constexpr const char* kMessageTitle = "Tabulon";

class MessagePrompt {
public:
    virtual ~MessagePrompt() = default;
    virtual MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons,
                                      const std::string& title) = 0;
};

}  // namespace tabulon
