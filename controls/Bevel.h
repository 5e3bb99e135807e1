// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The raised and sunken edges the small controls draw, one logical pixel per line, so that
// they stay sharp at any screen scale.
#pragma once

#include <QPainter>
#include <QPalette>
#include <QRect>

namespace tabulon {

// A raised button face filling r: light top-left, dark bottom-right, two lines each.
inline void drawRaisedPanel(QPainter& p, const QRect& r, const QPalette& pal) {
    if (r.width() < 4 || r.height() < 4) {
        p.fillRect(r, pal.color(QPalette::Button));
        return;
    }
    p.fillRect(r, pal.color(QPalette::Shadow));
    p.fillRect(r.adjusted(0, 0, -1, -1), pal.color(QPalette::Light));
    p.fillRect(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Mid));
    p.fillRect(r.adjusted(1, 1, -2, -2), pal.color(QPalette::Midlight));
    p.fillRect(r.adjusted(2, 2, -2, -2), pal.color(QPalette::Button));
}

// A one-pixel outline just inside r.
inline void drawOutline(QPainter& p, const QRect& r, const QColor& colour) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

// A sunken edge one pixel wide just inside r: dark top-left, light bottom-right.
inline void drawSunkenEdge(QPainter& p, const QRect& r, const QPalette& pal) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), pal.color(QPalette::Mid));
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), pal.color(QPalette::Mid));
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pal.color(QPalette::Light));
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), pal.color(QPalette::Light));
}

}  // namespace tabulon
