// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Window geometry is designed in twips (1/1440 inch). At the usual 96 dots per inch 15 twips
// are one logical pixel; Qt scales logical pixels for the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

namespace tabulon {

constexpr double kTwipsPerPixel = 15.0;

// Twips to logical pixels, rounded half to even as the program converts everywhere.
inline int px(double twips) { return int(std::nearbyint(twips / kTwipsPerPixel)); }
inline double twips(int pixels) { return pixels * kTwipsPerPixel; }
inline QRect rectTw(double left, double top, double width, double height) {
    return QRect(px(left), px(top), px(width), px(height));
}
inline QSize sizeTw(double width, double height) { return QSize(px(width), px(height)); }
inline QPoint pointTw(double left, double top) { return QPoint(px(left), px(top)); }

}  // namespace tabulon
