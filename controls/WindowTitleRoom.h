// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Room for a window's title. A window manager draws the title bar itself, in its own font,
// beside the window's icon and buttons, and cuts a title that does not fit; a small fixed
// window is made at least this wide so that its whole title shows.
#pragma once

class QWidget;

namespace tabulon {

// The width for window's whole title: the title in a bold version of the window's font,
// and room for a title bar's icon and buttons, all in the window's logical pixels.
int WidthForTitle(const QWidget& window);

// Widens a fixed-size window to WidthForTitle when it is narrower, moving its contents
// right by half the added width so that they stay centred. Returns the width added.
int WidenForTitle(QWidget& window);

}  // namespace tabulon
