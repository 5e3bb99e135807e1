// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QtMessagePrompt.h"

#include <QMessageBox>

namespace tabulon {

// Builds a modal message box over parent_, blocks until it is answered, and maps the pressed
// button to a MessageAnswer. The kind of buttons decides the icon and the choices offered.
MessageAnswer QtMessagePrompt::ShowMessage(const std::string& text, MessageButtons buttons, const std::string& title) {
    QMessageBox box(parent_);
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    if (buttons == MessageButtons::YesNoCancel) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setIcon(buttons == MessageButtons::OKWarning ? QMessageBox::Warning : QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
    }
    // Escape or the close button counts as Cancel in the three-button box. With the single OK
    // button the answer ends in the default branch.
    switch (box.exec()) {
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        default: return MessageAnswer::OK;
    }
}

}  // namespace tabulon
