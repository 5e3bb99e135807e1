// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The message box the window gives the model.
#pragma once

#include <string>

namespace tabulon {

// OKWarning: an OK button under a warning sign, for a request the program refuses.
enum class MessageButtons { OK, YesNoCancel, OKWarning };
enum class MessageAnswer { OK, Yes, No, Cancel };

inline constexpr const char* kMessageTitle = "Tabulon";

class MessagePrompt {
public:
    virtual ~MessagePrompt() = default;
    virtual MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons,
                                      const std::string& title) = 0;
};

}  // namespace tabulon
