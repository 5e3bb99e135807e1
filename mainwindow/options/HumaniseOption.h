// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The "&Humanise Proposals" option: each new proposal comes slightly loose, a little early
// or late and a little softer or louder, as a player's note would (ProposalFeel.h). Off by
// default; a setting of the program, remembered across sessions and not part of any
// document, handed to the proposal commands.
#pragma once

class QAction;
class QMenu;

namespace tabulon {

class ProposalCommands;

class HumaniseOption {
public:
    // Settings key and the menu caption.
    static constexpr const char* kSettingsKey = "Options/HumaniseProposals";
    static constexpr const char* kMenuCaption = "&Humanise Proposals";

    // Reads the setting ("True" is on; absent or anything else: off) and hands it to
    // proposals.
    explicit HumaniseOption(ProposalCommands& proposals);

    bool On() const { return on_; }
    // Switches the option for the next proposals and remembers it.
    void setOn(bool on);

    // The checkable menu item, placed in menu right after anchor.
    QAction* addMenuItem(QMenu& menu, QAction* anchor);

private:
    ProposalCommands& proposals_;
    bool on_ = false;
};

}  // namespace tabulon
