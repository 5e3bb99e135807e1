// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The "Seamless &Loop" option: the loop as a circle (on, the default), where the sound past
// the loop's end is heard at its start, the reverb echoes round the loop and nothing fades
// at the join; or the loop as written (off), its tails cut at the end and its last frames
// faded. A setting of the program, remembered across sessions and not part of any
// document, handed to the engine as its seamless-loop mode: playback, the record command
// and the reverb follow it.
#pragma once

class QAction;
class QMenu;

namespace tabulon {

class WindowHost;

class SeamlessLoopOption {
public:
    // Settings section and key, and the menu caption.
    static constexpr const char* kSettingsKey = "Options/SeamlessLoop";
    static constexpr const char* kMenuCaption = "Seamless &Loop";

    // Reads the setting ("False" is off; absent or anything else: on) and sets the engine's
    // mode, before any note is mixed.
    explicit SeamlessLoopOption(WindowHost& host);

    bool On() const { return on_; }
    // Switches the mode and remembers it. The loop is stopped, every note and click taken
    // out under the old mode and put back under the new one, the reverb marked for
    // rebuilding, and the loop started again if it played; the document stays as saved.
    void setOn(bool on);

    // The checkable menu item, placed in menu right after anchor, showing the option and
    // changing it.
    QAction* addMenuItem(QMenu& menu, QAction* anchor);

private:
    void remix(bool on);

    WindowHost& host_;
    bool on_ = true;
};

}  // namespace tabulon
