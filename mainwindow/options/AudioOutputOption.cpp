// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AudioOutputOption.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSettings>
#include <cstdlib>
#include <cstring>

#include "MenuPlacement.h"

namespace tabulon {

namespace {

// Keeps the four audio output settings, stores them as text in the program's settings and shows
// them as a submenu. read() gives the starting values; from then on set() is the one way in: a
// click on an item goes through fromMenu() to set(), which stores the values, refreshes the menu
// and calls changed_ if they differ. The items are null until addMenu() has run, so showInMenu()
// does nothing before that.
QSettings programSettings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

// Only the exact words count: "true", or an absent key, which reads as an empty text, gives the
// fallback.
bool flag(const QSettings& settings, const char* key, bool fallback) {
    const QString value = settings.value(QString::fromUtf8(key)).toString();
    if (value == QStringLiteral("True")) return true;
    if (value == QStringLiteral("False")) return false;
    return fallback;
}

QAction* checkable(QMenu& menu, const char* caption, const char* name, const QString& tip) {
    QAction* item = menu.addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromUtf8(name));
    item->setCheckable(true);
    item->setToolTip(tip);
    return item;
}

}  // namespace

AudioOutputSettings AudioOutputOption::read() {
    const QSettings settings = programSettings();
    AudioOutputSettings s;
    s.jack = settings.value(QString::fromUtf8(kOutputKey)).toString() == QStringLiteral("JACK");
    // The variable can only switch JACK on: unset or with another value, "JACK" included, it
    // leaves the stored choice.
    if (const char* choice = std::getenv("MIXCORE_AUDIO"); choice != nullptr && std::strcmp(choice, "jack") == 0)
        s.jack = true;
    s.followTransport = flag(settings, kFollowKey, true);
    s.keepLoopingWhenStopped = flag(settings, kKeepLoopingKey, false);
    s.connectAutomatically = flag(settings, kConnectKey, true);
    return s;
}

// changed_ is not called for the values read here; they are to be had from Settings().
AudioOutputOption::AudioOutputOption(std::function<void(const AudioOutputSettings&)> changed)
    : changed_(std::move(changed)), settings_(read()) {}

void AudioOutputOption::write() const {
    QSettings settings = programSettings();
    auto text = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    settings.setValue(QString::fromUtf8(kOutputKey), settings_.jack ? QStringLiteral("JACK") : QStringLiteral("SoundCard"));
    settings.setValue(QString::fromUtf8(kFollowKey), text(settings_.followTransport));
    settings.setValue(QString::fromUtf8(kKeepLoopingKey), text(settings_.keepLoopingWhenStopped));
    settings.setValue(QString::fromUtf8(kConnectKey), text(settings_.connectAutomatically));
    // Writes the settings out at once instead of leaving it to Qt's own later moment.
    settings.sync();
}

void AudioOutputOption::set(const AudioOutputSettings& settings) {
    // The old values are set aside first: the receiver gets them as its argument, while Settings()
    // already gives the new ones.
    const AudioOutputSettings before = settings_;
    settings_ = settings;
    write();
    showInMenu();
    // A click on the output already chosen still triggers its item; as nothing differs then,
    // changed_ is not called. An empty changed_ is allowed.
    if (!(before == settings_) && changed_) changed_(before);
}

QAction* AudioOutputOption::addMenu(QMenu& menu, QAction* anchor) {
    auto* sub = new QMenu(QStringLiteral("&Audio Output"), &menu);
    sub->setObjectName(QStringLiteral("mnuAudioOutput"));
    sub->setToolTipsVisible(true);
    soundCard_ = checkable(*sub, "&Sound Card", "mnuSoundCard", QStringLiteral("The loop plays on the default sound card"));
    jack_ = checkable(*sub, "&JACK", "mnuJack",
                      QStringLiteral("The loop plays as the JACK client \"Tabulon\" (ports out_L, out_R, midi_out)"));
    // The group lets only one of the two be checked at a time, so fromMenu() need only ask jack_.
    auto* outputs = new QActionGroup(sub);
    outputs->addAction(soundCard_);
    outputs->addAction(jack_);
    sub->addSeparator();
    follow_ = checkable(*sub, "&Follow JACK Transport", "mnuFollowJackTransport",
                        QStringLiteral("Play while the JACK transport rolls, from its bar 1, beat 1 and at its tempo"));
    keepLooping_ = checkable(*sub, "&Keep Looping When Stopped", "mnuKeepLoopingWhenStopped",
                             QStringLiteral("Play on at the last tempo while the JACK transport stands"));
    connect_ = checkable(*sub, "&Connect Automatically", "mnuConnectAutomatically",
                         QStringLiteral("Connect out_L and out_R to the first two playback ports"));
    showInMenu();
    // triggered, not toggled: only the user's choices change the settings.
    for (QAction* item : {soundCard_, jack_, follow_, keepLooping_, connect_})
        QObject::connect(item, &QAction::triggered, sub, [this] { set(fromMenu()); });
    QAction* action = sub->menuAction();
    action->setObjectName(QStringLiteral("mnuAudioOutputMenu"));
    insertMenuItemAfter(menu, anchor, action);
    return action;
}

// Qt turns the check mark before it sends triggered, so the items already show the new choice
// here. Needs addMenu() to have run.
AudioOutputSettings AudioOutputOption::fromMenu() const {
    AudioOutputSettings s;
    s.jack = jack_->isChecked();
    s.followTransport = follow_->isChecked();
    s.keepLoopingWhenStopped = keepLooping_->isChecked();
    s.connectAutomatically = connect_->isChecked();
    return s;
}

void AudioOutputOption::showInMenu() {
    if (soundCard_ == nullptr) return;
    soundCard_->setChecked(!settings_.jack);
    jack_->setChecked(settings_.jack);
    follow_->setChecked(settings_.followTransport);
    keepLooping_->setChecked(settings_.keepLoopingWhenStopped);
    connect_->setChecked(settings_.connectAutomatically);
    // How JACK plays matters only with JACK.
    for (QAction* item : {follow_, keepLooping_, connect_}) item->setEnabled(settings_.jack);
}

}  // namespace tabulon
