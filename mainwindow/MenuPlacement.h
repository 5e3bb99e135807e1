// Placing a menu item right after another one, for commands that add their item to a menu
// the window has built.
#pragma once

#include <QAction>
#include <QMenu>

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

}  // namespace tabulon
