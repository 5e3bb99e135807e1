// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Options > "Audio Output": where the loop plays, the sound card or JACK, and how it plays
// through JACK (following the JACK transport, looping on while it stands, connecting the
// audio to the first playback ports). Settings of the program, remembered across sessions.
// MIXCORE_AUDIO=jack chooses JACK for this run without changing what is remembered, so that
// a headless rig or a test needs no settings file.
#pragma once

#include <functional>

class QAction;
class QActionGroup;
class QMenu;

namespace tabulon {

struct AudioOutputSettings {
    bool jack = false;
    bool followTransport = true;
    bool keepLoopingWhenStopped = false;
    bool connectAutomatically = true;

    bool operator==(const AudioOutputSettings&) const = default;
};

class AudioOutputOption {
public:
    static constexpr const char* kOutputKey = "Options/AudioOutput";  // "SoundCard" or "JACK"
    static constexpr const char* kFollowKey = "Options/FollowJackTransport";
    static constexpr const char* kKeepLoopingKey = "Options/KeepLoopingWhenStopped";
    static constexpr const char* kConnectKey = "Options/ConnectAutomatically";

    // The remembered settings, with MIXCORE_AUDIO=jack choosing JACK.
    static AudioOutputSettings read();

    // changed is called after every change the user makes, with the settings before it.
    explicit AudioOutputOption(std::function<void(const AudioOutputSettings& before)> changed);

    const AudioOutputSettings& Settings() const { return settings_; }
    // Changes and remembers the settings, updates the menu and calls changed.
    void set(const AudioOutputSettings& settings);

    // The "&Audio Output" submenu, added to menu after anchor; returns its menu action.
    QAction* addMenu(QMenu& menu, QAction* anchor);

    QAction* soundCardItem() const { return soundCard_; }
    QAction* jackItem() const { return jack_; }
    QAction* followItem() const { return follow_; }
    QAction* keepLoopingItem() const { return keepLooping_; }
    QAction* connectItem() const { return connect_; }

private:
    void write() const;
    void showInMenu();
    // The settings as the menu's items show them.
    AudioOutputSettings fromMenu() const;

    std::function<void(const AudioOutputSettings&)> changed_;
    AudioOutputSettings settings_;
    QAction* soundCard_ = nullptr;
    QAction* jack_ = nullptr;
    QAction* follow_ = nullptr;
    QAction* keepLooping_ = nullptr;
    QAction* connect_ = nullptr;
};

}  // namespace tabulon
