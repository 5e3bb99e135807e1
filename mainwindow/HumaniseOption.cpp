/*
 * Keeps one on/off setting in step between the stored program settings, the proposal commands and
 * a checkable menu item. The stored value is applied at construction, and each later toggle goes
 * through setOn, which updates the commands and writes the setting.
 */
#include "HumaniseOption.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "MenuPlacement.h"
#include "ProposalCommands.h"

namespace tabulon {

namespace {

QSettings programSettings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

}  // namespace

HumaniseOption::HumaniseOption(ProposalCommands& proposals) : proposals_(proposals) {
    // Stored as text: a missing key or anything other than "True" means off.
    on_ = programSettings().value(kSettingsKey, "False").toString() == QStringLiteral("True");
    proposals_.setHumanise(on_);
}

void HumaniseOption::setOn(bool on) {
    on_ = on;
    proposals_.setHumanise(on);
    QSettings settings = programSettings();
    settings.setValue(kSettingsKey, on ? "True" : "False");
    settings.sync();
}

QAction* HumaniseOption::addMenuItem(QMenu& menu, QAction* anchor) {
    auto* item = new QAction(QString::fromUtf8(kMenuCaption), &menu);
    item->setObjectName("mnuHumaniseProposals");
    item->setCheckable(true);
    // Set before toggled is connected, so showing the stored state doesn't write it back.
    item->setChecked(on_);
    item->setToolTip(QStringLiteral("New notes come slightly early or late, and slightly softer or louder"));
    insertMenuItemAfter(menu, anchor, item);
    QObject::connect(item, &QAction::toggled, &menu, [this](bool checked) { setOn(checked); });
    return item;
}

}  // namespace tabulon
