// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowPlacement.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace tabulon {

QRect PlaceWindow(const std::optional<QRect>& storedPlace, QSize size, QMargins frame, const QRect& available) {
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    if (storedPlace) size = storedPlace->size();
    // The frame comes off the area first: 1000 x 700 with a frame of 4, 28, 4, 4 (left, top,
    // right, bottom) leaves at most 992 x 668. The floor of 1 keeps the size valid when the frame
    // is larger than the area.
    size = size.boundedTo(QSize(std::max(1, available.width() - frameWidth), std::max(1, available.height() - frameHeight)));
    if (storedPlace) {
        const QRect place(storedPlace->topLeft(), size);
        if (available.contains(place.marginsAdded(frame))) return place;
    }
    // Centres the framed window, then steps in by the frame to reach the inner corner: width 600
    // in 1000 with borders of 4 gives (1000 - 608) / 2 + 4 = 200.
    const int left = available.left() + (available.width() - size.width() - frameWidth) / 2 + frame.left();
    const int top = available.top() + (available.height() - size.height() - frameHeight) / 2 + frame.top();
    return {QPoint(left, top), size};
}

QMargins ExpectedFrame(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    if (frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    // Not framed yet: a title bar as the style draws one, and a thin border.
    const QStyle* style = window.style() ? window.style() : QApplication::style();
    const int titleBar = style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
    const int border = 4;
    // The minimum of 24 stands in when the style reports a smaller title bar or there is no style,
    // making the top at least 28.
    return {border, std::max(titleBar, 24) + border, border, border};
}

}  // namespace tabulon
