// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window as the tests drive it: message boxes and file dialogs answered by
// doubles, and helpers that wait for the engine's play position to reach the display.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <memory>

#include "PromptDoubles.h"
#include "frmTabulon.h"

namespace tabulon::testing {

struct WindowUnderTest {
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    std::unique_ptr<frmTabulon> window;

    explicit WindowUnderTest(const QString& commandLine = QString()) {
        frmTabulonOptions options;
        options.messages = &messages;
        options.dialogs = &dialogs;
        options.commandLine = commandLine;
        window = std::make_unique<frmTabulon>(options);
    }
    ~WindowUnderTest() {
        if (window) window->StopAll();
    }
    frmTabulon* operator->() { return window.get(); }
    frmTabulon& operator*() { return *window; }
};

// Processes events until done() holds or a generous bound passes (a hang, not a timing
// check); returns done() at the end.
inline bool waitFor(const std::function<bool()>& done, int boundMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < boundMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace tabulon::testing
