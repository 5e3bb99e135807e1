// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Message boxes on the screen: the window's MessagePrompt.
#pragma once

#include "MessagePrompt.h"

class QWidget;

namespace tabulon {

class QtMessagePrompt : public MessagePrompt {
public:
    explicit QtMessagePrompt(QWidget* parent) : parent_(parent) {}
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, const std::string& title) override;

private:
    QWidget* parent_;
};

}  // namespace tabulon
