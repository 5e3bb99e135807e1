// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help window: shows the help file "Tabulon.HLP" (HTML of our own) from the program's
// folder, at its contents or at a topic given by its context number. A topic carries its
// number as the anchor "context-<n>"; the contents page is the anchor "contents".
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace tabulon {

class MessagePrompt;

inline constexpr int kHelpExplainOptions = 20;    // "&Explain Options"
inline constexpr int kHelpRhythmProperties = 30;  // the rhythm properties dialog's Help

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // owner: the main window (the help window stays on top of it and goes with it);
    // messages: where a missing help file is reported. helpFile: the file to show; empty
    // means "Tabulon.HLP" found next to the program.
    HelpWindow(QWidget* owner, MessagePrompt& messages, QString helpFile = {});

    // "&Contents": the help file's contents page. False (after telling the user) when the
    // help file cannot be read.
    bool showContents();
    // A topic by its context number; an unknown number shows the contents.
    bool showContext(int context);

    static QString Anchor(int context) { return QStringLiteral("context-%1").arg(context); }
    // The message shown when the help file is missing.
    static QString MissingText(const QString& path);

    QTextBrowser* Browser() const { return browser_; }
    // The anchor last shown ("contents" or "context-<n>").
    QString ShownAnchor() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stayUsableOverModalDialog();
    bool load();
    bool showAnchor(QString anchor);

    QPointer<QWidget> owner_;
    QPointer<QWidget> modal_;  // the modal dialog the window belongs to meanwhile
    MessagePrompt& messages_;
    QString helpFile_;
    QTextBrowser* browser_ = nullptr;
    QString shown_;
    QString text_;
};

}  // namespace tabulon
