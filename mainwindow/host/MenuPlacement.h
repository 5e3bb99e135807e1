// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Placing a menu item right after another one, for commands that add their item to a menu
// the window has built.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <functional>

namespace tabulon {

// Puts item into menu just after anchor; at the end when anchor is null or not in menu.
inline void insertMenuItemAfter(QMenu& menu, QAction* anchor, QAction* item) {
    const QList<QAction*> actions = menu.actions();
    const qsizetype at = anchor ? actions.indexOf(anchor) : -1;
    if (at >= 0 && at + 1 < actions.size())
        menu.insertAction(actions[at + 1], item);
    else
        menu.addAction(item);
}

// A checkable option item (caption, object name, tooltip when given) placed after anchor,
// showing checked and calling toggled with each new state.
inline QAction* addOptionItem(QMenu& menu, QAction* anchor, const char* caption, const char* name, bool checked,
                              const QString& toolTip, std::function<void(bool)> toggled) {
    auto* item = new QAction(QString::fromUtf8(caption), &menu);
    item->setObjectName(QString::fromUtf8(name));
    item->setCheckable(true);
    item->setChecked(checked);
    if (!toolTip.isEmpty()) item->setToolTip(toolTip);
    insertMenuItemAfter(menu, anchor, item);
    QObject::connect(item, &QAction::toggled, &menu, std::move(toggled));
    return item;
}

}  // namespace tabulon
