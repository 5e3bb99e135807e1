// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NewCheckBox.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Bevel.h"
#include "Twips.h"

namespace tabulon {

// Draws a two-state picture button and toggles it on a mouse press. The press goes through
// setValue, which stores the value, repaints and raises externalChanged if it differs;
// stateChanged follows, so a click raises both in that order. paintEvent picks the look from the
// enabled state and Value_, with drawLamp standing in for a picture that is null.
NewCheckBox::NewCheckBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    resize(sizeTw(300, 300));
}

void NewCheckBox::setValue(bool value) {
    const bool previous = Value_;
    Value_ = value;
    // repaint() draws at once, so a visible box already shows the new look while the handlers of
    // externalChanged run.
    repaint();
    if (value != previous) emit externalChanged(value);
}

void NewCheckBox::setUncheckedPicture(const QIcon& picture) {
    UncheckedPicture_ = picture;
    update();
}

void NewCheckBox::setCheckedPicture(const QIcon& picture) {
    CheckedPicture_ = picture;
    update();
}

void NewCheckBox::mousePressEvent(QMouseEvent*) {
    setValue(!Value_);
    // Value_ is read again here, so a write made by a handler of externalChanged is what gets
    // reported.
    emit stateChanged(Value_);
}

void NewCheckBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

// The box's own pictures: a round lamp, dark on the raised button, lit on the flat face.
static void drawLamp(QPainter& p, const QRect& face, bool lit) {
    // A margin of 2 pixels stays on each side of the shorter dimension: a face of 20 x 20 gives a
    // lamp of 16. The lower limit of 4 keeps the size positive on a tiny face.
    const qreal side = std::max(4, std::min(face.width(), face.height()) - 4);
    const QRectF lamp(face.center().x() + 0.5 - side / 2, face.center().y() + 0.5 - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(lit ? QColor(120, 24, 16) : QColor(70, 60, 58), 1));
    QRadialGradient glow(lamp.center() - QPointF(side / 6, side / 6), side / 2);
    glow.setColorAt(0, lit ? QColor(255, 190, 150) : QColor(150, 132, 128));
    glow.setColorAt(0.45, lit ? QColor(240, 64, 40) : QColor(104, 82, 78));
    glow.setColorAt(1, lit ? QColor(176, 30, 18) : QColor(72, 56, 54));
    p.setBrush(glow);
    p.drawEllipse(lamp.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

void NewCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    if (!isEnabled()) {
        // A plain panel in the control's own background colour.
        p.fillRect(r, pal.color(QPalette::Window));
        return;
    }
    if (!Value_) {
        drawRaisedPanel(p, r, pal);
        const QRect face = r.adjusted(2, 2, -2, -2);
        if (!UncheckedPicture_.isNull())
            UncheckedPicture_.paint(&p, face);
        else
            drawLamp(p, face, false);
        return;
    }
    // Checked: the button face with the 32 x 32 picture centred on it.
    p.fillRect(r, pal.color(QPalette::Button));
    drawSunkenEdge(p, r, pal);
    // The clip is set after the edge is drawn, so the picture cannot paint over the outermost line
    // of pixels.
    p.setClipRect(r.adjusted(1, 1, -1, -1));
    // In a box 40 pixels wide center() is 19, so the picture covers 4 to 35 and leaves 4 pixels on
    // either side.
    if (!CheckedPicture_.isNull())
        CheckedPicture_.paint(&p, QRect(r.center().x() - 15, r.center().y() - 15, 32, 32));
    else
        drawLamp(p, r.adjusted(2, 2, -2, -2).translated(1, 1), true);
}

}  // namespace tabulon
