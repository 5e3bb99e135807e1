// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HumaniseOption.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "MenuPlacement.h"
#include "ProposalCommands.h"

namespace tabulon {

namespace {

// Keeps one switch in step in three places: on_, the proposal commands and the stored setting. The
// constructor carries the stored value to the other two, and the menu item passes each click to
// setOn(), which updates all three.
QSettings programSettings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

}  // namespace

HumaniseOption::HumaniseOption(ProposalCommands& proposals) : proposals_(proposals) {
    on_ = programSettings().value(kSettingsKey, "False").toString() == QStringLiteral("True");
    proposals_.setHumanise(on_);
}

void HumaniseOption::setOn(bool on) {
    on_ = on;
    proposals_.setHumanise(on);
    QSettings settings = programSettings();
    // Must be one of the constructor's words: only "True" reads back as on.
    settings.setValue(kSettingsKey, on ? "True" : "False");
    settings.sync();
}

QAction* HumaniseOption::addMenuItem(QMenu& menu, QAction* anchor) {
    return addOptionItem(menu, anchor, kMenuCaption, "mnuHumaniseProposals", on_,
                         QStringLiteral("New notes come slightly early or late, and slightly softer or louder"),
                         [this](bool checked) { setOn(checked); });
}

}  // namespace tabulon
