// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The monkey: drives the program's real window in-process as a careless user would, with
// random clicks, drags and keys sent through the window system to whatever window is on
// top (menus, message boxes, the properties dialog, the note review window...), so that
// modality, focus and shortcuts behave as they do for a user. File dialogs are answered
// with names inside the monkey's own folder, never anywhere else; a dialog that stays open
// too long is closed. Everything it does is logged before it is done.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QElapsedTimer>
#include <random>

class QFileDialog;
class QWidget;
class QWindow;

namespace tabulon {
class frmTabulon;
}

namespace monkey {

class EventLog;

struct MonkeyOptions {
    quint32 seed = 1;
    int seconds = 60;
    QString folder;  // where file dialogs may point; created beforehand
};

struct MonkeyFigures {
    long clicks = 0;
    long drags = 0;
    long keys = 0;
    long fileDialogs = 0;
    long dialogsClosed = 0;  // dialogs the monkey had to close itself
    long windowsReopened = 0;
};

class Monkey : public QObject {
    Q_OBJECT
public:
    Monkey(const MonkeyOptions& options, EventLog& log, QObject* parent = nullptr);
    ~Monkey() override;

    // Opens the window and starts; the application quits once the time is up and every
    // dialog is closed again.
    void start();
    // Stands in for the desktop's browser: a page the program asks to open is only logged.
    Q_INVOKABLE void swallowUrl(const QUrl& url);
    const MonkeyFigures& figures() const { return figures_; }
    // False when the end could not close what was open.
    bool endedCleanly() const { return endedCleanly_; }

private:
    void openWindow();
    void step();
    void act();
    bool drain();
    QWidget* pickTarget();
    void click(QWidget* top);
    void drag(QWidget* top);
    void pressKey(QWidget* top);
    void answerFileDialog(QFileDialog* dialog);
    bool closeStubbornDialog(QWidget* modal);
    QPoint randomPoint(QWidget* top);
    QString describeAt(QWidget* top, const QPoint& point) const;
    int below(int n);

    MonkeyOptions options_;
    EventLog& log_;
    std::mt19937 random_;
    QPointer<tabulon::frmTabulon> window_;
    QPointer<QWidget> modal_;
    int modalSteps_ = 0;
    int depth_ = 0;
    QElapsedTimer clock_;
    qint64 drainStartedMs_ = -1;
    bool endedCleanly_ = true;
    MonkeyFigures figures_;
};

}  // namespace monkey
