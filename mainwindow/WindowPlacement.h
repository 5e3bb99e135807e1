// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the main window opens. A stored place is kept when the whole window, its frame
// included, lies on the screen's available area (the screen less panels and docks);
// otherwise, and when no place is stored, the window is centred on that area. Either way
// the window, frame included, is never larger than the area, so its title bar and its
// bottom edge are always within reach.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace tabulon {

// The window's own rectangle (without frame) to use. storedPlace: the stored window
// rectangle, or none; size: the stored or default size, used when storedPlace is none;
// frame: the frame's width on each side; available: the screen's available area.
QRect PlaceWindow(const std::optional<QRect>& storedPlace, QSize size, QMargins frame, const QRect& available);

// The frame the window will get: the window system's when the window has one already,
// else an estimate of a usual title bar and border, so that a place is checked frame
// included before the window is first shown.
QMargins ExpectedFrame(const QWidget& window);

}  // namespace tabulon
