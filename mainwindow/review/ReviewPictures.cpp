// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReviewPictures.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace tabulon {

namespace {

// Names the icon set may use for each picture, first found wins.
QStringList namesOf(ReviewPicture picture) {
    // The order is the preference: for Keep, keep-note.svg is used even if keep.svg exists too. A
    // new picture needs its names here and a drawing in drawn().
    switch (picture) {
    case ReviewPicture::Keep: return {"keep-note", "keep", "note-keep"};
    case ReviewPicture::Delete: return {"delete-note", "delete", "note-delete", "destroy-note"};
    case ReviewPicture::Mute: return {"mute-note", "note-muted", "mute", "note-mute"};
    case ReviewPicture::Pointer: return {"pointer", "hint-pointer", "mutant-pointer"};
    }
    // Reached only with a value outside the enumeration; the empty list leads iconPath() to an
    // empty path and so to the drawing.
    return {};
}

// Gives the first resource that exists, or an empty string, which both public functions take as
// the sign to draw the picture themselves.
QString iconPath(ReviewPicture picture) {
    for (const QString& name : namesOf(picture)) {
        const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
        if (QFile::exists(path)) return path;
    }
    return {};
}

// Our own drawings on a 32 x 32 grid, for a build without the icon set.
QPixmap drawn(ReviewPicture picture, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing code keeps to the 32-unit grid whatever the size: at 48 pixels the scale is 1.5,
    // so the tick's point (6, 17) falls on (9, 25.5) and a pen 4 wide becomes 6 pixels.
    p.scale(size / 32.0, size / 32.0);
    QPen pen(Qt::black, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (picture) {
    case ReviewPicture::Keep:  // a green tick
        pen.setColor(QColor(0, 140, 40));
        pen.setWidthF(4.0);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
        break;
    case ReviewPicture::Delete:  // a red cross
        pen.setColor(QColor(200, 20, 20));
        pen.setWidthF(4.0);
        p.setPen(pen);
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    case ReviewPicture::Mute: {  // a note head and stem, struck through
        // Head and stem are filled shapes without an outline; the pen is set only afterwards, for
        // the stroke that crosses them.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(QRectF(7, 19, 10, 7));
        p.fillRect(QRectF(15, 6, 2.5, 17), QColor(40, 40, 40));
        pen.setColor(QColor(170, 0, 170));
        p.setPen(pen);
        p.drawLine(QPointF(6, 6), QPointF(26, 26));
        break;
    }
    case ReviewPicture::Pointer: {  // a hand-drawn arrow pointing up and left
        QPainterPath arrow;
        arrow.moveTo(4, 4);
        arrow.lineTo(18, 8);
        arrow.lineTo(13, 12);
        arrow.lineTo(27, 26);
        arrow.lineTo(25, 28);
        arrow.lineTo(11, 14);
        arrow.lineTo(8, 18);
        arrow.closeSubpath();
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(QColor(230, 40, 40));
        p.drawPath(arrow);
        break;
    }
    }
    return pm;
}

}  // namespace

QIcon reviewIcon(ReviewPicture picture) {
    const QString path = iconPath(picture);
    if (!path.isEmpty()) return QIcon(path);
    QIcon icon;
    // Drawn anew at each size rather than once and scaled, so the lines stay sharp; QIcon picks a
    // fitting one when it is shown.
    for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(drawn(picture, size));
    return icon;
}

QPixmap reviewPixmap(ReviewPicture picture, int sizePx) {
    const QString path = iconPath(picture);
    if (!path.isEmpty()) return QIcon(path).pixmap(sizePx, sizePx);
    return drawn(picture, sizePx);
}

}  // namespace tabulon
