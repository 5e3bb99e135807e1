// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The two ways the rhythm properties dialog opens from the window: the New command (a new
// rhythm with the chosen tempo, layout and texts) and "Rhythm &Properties" (the current
// rhythm's tempo, layout and texts changed). The dialog talks to the file commands, which
// create the rhythm or rebuild it.
#pragma once

namespace tabulon {

class FileCommands;
class WindowHost;

class PropertiesCommand {
public:
    PropertiesCommand(WindowHost& host, FileCommands& files);

    // cmdNew and "&New": stops the loop, lets a pending review finish and shows the dialog
    // for a new rhythm; its OK creates the rhythm. The loop stays stopped.
    void NewCommand();
    // cmdProperties and "Rhythm &Properties": lets a pending review finish and shows the
    // dialog for the current rhythm while the loop plays on; an Apply restarts it.
    void PropertiesCommandClick();

private:
    WindowHost& host_;
    FileCommands& files_;
};

}  // namespace tabulon
