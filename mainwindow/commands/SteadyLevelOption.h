// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The "Steady Le&vel" option: the loop's level rests on its layers' volumes and sounds,
// never on its notes, and a limiter holds the loud moments (on, the default); or the loop
// is scaled so that its loudest moment sits at 90 % of full scale (off, the peak level),
// where one loud note moves every other. A setting of the program, remembered across
// sessions and not part of any document; playback and the record command follow it. The
// setting is the option's only state, so every user of it reads the same value.
#pragma once

class QAction;
class QLabel;
class QMenu;

namespace tabulon {

class WindowHost;

class SteadyLevelOption {
public:
    static constexpr const char* kSettingsKey = "Options/SteadyLevel";
    static constexpr const char* kMenuCaption = "Steady Le&vel";

    // The setting: "False" is off; absent or anything else: on.
    static bool On();
    // Switches the option and remembers it; the loop stops and starts again if it played.
    static void setOn(WindowHost& host, bool on);

    // Hands the engine the reference of the host's layers heard (unmuted), or 0 when the
    // option is off: called before the loop starts and before a record.
    static void apply(WindowHost& host);

    // The checkable menu item, placed in menu right after anchor.
    static QAction* addMenuItem(WindowHost& host, QMenu& menu, QAction* anchor);

    // The gain-reduction meter: shows the deepest cut the limiter makes in the loop
    // ("Limiter -2.4 dB") while it makes one, hidden otherwise.
    static void showMeter(QLabel& meter);
};

}  // namespace tabulon
