// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pictures of the note review window: keep, delete and mute buttons and the hint
// panel's pointer. Taken from the program's icon set (":/icons/<name>.svg") when it holds
// them, otherwise drawn here, so the window always has its pictures.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tabulon {

enum class ReviewPicture { Keep, Delete, Mute, Pointer };

QIcon reviewIcon(ReviewPicture picture);
QPixmap reviewPixmap(ReviewPicture picture, int sizePx);

}  // namespace tabulon
