// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowTitleRoom.h"

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

namespace tabulon {

namespace {

// The icon and up to three buttons of a usual title bar, each about a title bar high, with
// their gaps.
constexpr int kTitleBarPieces = 6;

}  // namespace

int WidthForTitle(const QWidget& window) {
    QFont font = window.font();
    font.setBold(true);
    const int title = QFontMetrics(font).horizontalAdvance(window.windowTitle());
    const int piece = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return title + kTitleBarPieces * piece;
}

int WidenForTitle(QWidget& window) {
    const int added = WidthForTitle(window) - window.width();
    if (added <= 0) return 0;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) child->move(child->x() + added / 2, child->y());
    window.setFixedSize(window.width() + added, window.height());
    return added;
}

}  // namespace tabulon
