// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JackPlayback.h"

#include <QTimer>
#include <chrono>
#include <thread>

namespace tabulon {

// The timer is a child of this object, which deletes it; it stays idle until play starts it.
JackPlayback::JackPlayback(QObject* parent) : QObject(parent), Poll_(new QTimer(this)) {
    Poll_->setInterval(kPollMs);
    connect(Poll_, &QTimer::timeout, this, &JackPlayback::poll);
}

JackPlayback::~JackPlayback() { close(); }

bool JackPlayback::play(const DocumentLoop& loop, const AudioOutputSettings& settings, std::string& error) {
    // Cancels a stop still waiting in the event queue: its callback finds the flag cleared and
    // leaves the new loop sounding.
    StopPending_ = false;
    Settings_ = settings;
    jackout_follow(settings.followTransport ? 1 : 0, settings.keepLoopingWhenStopped ? 1 : 0);
    if (jackout_open(settings.connectAutomatically ? 1 : 0) != 0) {
        error = jackout_error();
        return false;
    }
    if (jackout_set_loop(loop.values.data(), loop.frames, loop.beats, loop.tempo, loop.midi.data(),
                         int32_t(loop.midi.size())) != 0) {
        error = "the loop could not be handed to the JACK client";
        return false;
    }
    jackout_play(1);
    Poll_->start();
    // Reports at once instead of after the first 40 ms interval.
    poll();
    return true;
}

void JackPlayback::stop() {
    if (!isOpen() || StopPending_) return;
    StopPending_ = true;
    // A zero timer runs when control returns to the event loop. With this object as context, the
    // callback is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (StopPending_) stopNow();
    });
}

void JackPlayback::stopNow() {
    StopPending_ = false;
    jackout_play(0);
}

void JackPlayback::close() {
    StopPending_ = false;
    Poll_->stop();
    mixcore_jack_status status{};
    // Nothing is open, so a second close, such as the destructor's, ends here.
    if (jackout_status(&status) == 0) return;
    jackout_play(0);
    // The client's last periods send all notes off; a moment for them before it goes.
    for (int waited = 0; status.playing && !status.server_lost && waited < 250; waited += 5) {
        // Blocks the calling thread in 5 ms steps, at most 50 of them (250 ms). The status read
        // before the stop decides whether to wait at all, so a silent client closes immediately.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        jackout_status(&status);
    }
    jackout_close();
}

void JackPlayback::follow(const AudioOutputSettings& settings) {
    Settings_ = settings;
    jackout_follow(settings.followTransport ? 1 : 0, settings.keepLoopingWhenStopped ? 1 : 0);
}

bool JackPlayback::isOpen() const { return jackout_status(nullptr) != 0; }

void JackPlayback::poll() {
    mixcore_jack_status status{};
    if (jackout_status(&status) == 0) {
        // The client is gone, so the timer stops itself until the next play.
        Poll_->stop();
        return;
    }
    if (status.server_lost) {
        // Closing comes first: it stops the timer, so the loss is raised once, and a slot that
        // calls play starts from a closed client.
        close();
        emit serverLost();
        return;
    }
    emit positionChanged(status.beat, status.playing != 0);
    emit statusChanged(statusText(status, Settings_));
}

QString JackPlayback::statusText(const mixcore_jack_status& status, const AudioOutputSettings& settings) {
    QString tempo;
    // Not playing outranks any tempo. Otherwise fold picks the wording: at 120 bpm, a fold of 2
    // gives "120.0 bpm x2" and 0.5 gives "120.0 bpm x1/2". Both values are exact in binary, so
    // comparing with == works.
    if (!status.playing)
        tempo = settings.followTransport ? QStringLiteral("waiting for the transport") : QStringLiteral("stopped");
    else if (status.fold == 0)
        tempo = QStringLiteral("the rhythm's own tempo, %1 bpm").arg(status.tempo, 0, 'f', 1);
    else if (status.fold == 2)
        tempo = QStringLiteral("%1 bpm x2").arg(status.tempo, 0, 'f', 1);
    else if (status.fold == 0.5)
        tempo = QStringLiteral("%1 bpm x1/2").arg(status.tempo, 0, 'f', 1);
    else
        tempo = QStringLiteral("%1 bpm").arg(status.tempo, 0, 'f', 1);
    // Only a count of one is singular: "0 xruns", "1 xrun", "2 xruns".
    return QStringLiteral("JACK: %1, %2 xrun%3")
        .arg(tempo)
        .arg(status.xruns)
        .arg(status.xruns == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace tabulon
