// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's loop through JACK: opens the engine's JACK client when the loop first plays
// (never a server), hands it each new mix, which takes over at the current phase, and
// watches the client: its phase for the loop display, its tempo and xruns for the status
// line, and the server going away. A stop is carried out once the window's current event
// is done, so that an edit that stops and starts the loop again (every edit does) hands the
// new mix over without a gap or a restart.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "AudioOutputOption.h"
#include "DocumentLoop.h"
#include "mixcore.h"

class QTimer;

namespace tabulon {

class JackPlayback : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 40;

    explicit JackPlayback(QObject* parent);
    ~JackPlayback() override;

    // Opens the client when it is not open, sets how it follows the transport and hands the
    // loop over, playing. False with error set (one line) when there is no server or the
    // client or loop cannot be made; nothing plays then.
    bool play(const DocumentLoop& loop, const AudioOutputSettings& settings, std::string& error);
    // Silences the loop after the current event unless play comes first.
    void stop();
    // Silences the loop now.
    void stopNow();
    // Stops and closes the client (the output changes, the window closes).
    void close();
    // The transport settings changed while the client is open.
    void follow(const AudioOutputSettings& settings);
    bool isOpen() const;

    // The status line's text for a client's status: the loop's tempo and how it was found,
    // and the xruns so far.
    static QString statusText(const mixcore_jack_status& status, const AudioOutputSettings& settings);

signals:
    // Every poll while the client is open: the loop's phase in beats and whether it sounds.
    void positionChanged(double beat, bool playing);
    void statusChanged(const QString& text);
    // The server went away; the client is closed already. Raised once per loss.
    void serverLost();

private:
    void poll();

    QTimer* Poll_;
    AudioOutputSettings Settings_;
    bool StopPending_ = false;
};

}  // namespace tabulon
