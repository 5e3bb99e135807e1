#include "NewCheckBox.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Bevel.h"
#include "Twips.h"

namespace tabulon {

NewCheckBox::NewCheckBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    resize(sizeTw(300, 300));
}

void NewCheckBox::setValue(bool value) {
    const bool previous = Value_;
    Value_ = value;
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
    emit stateChanged(Value_);
}

void NewCheckBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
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
        const QRect face = r.adjusted(3, 3, -3, -3);
        if (!UncheckedPicture_.isNull()) {
            UncheckedPicture_.paint(&p, face);
        } else {
            // An unlit lamp.
            const int side = std::max(4, std::min(face.width(), face.height()) - 6);
            const QRect lamp(face.center().x() - side / 2 + 1, face.center().y() - side / 2 + 1, side, side);
            drawSunkenEdge(p, lamp, pal);
            p.fillRect(lamp.adjusted(1, 1, -1, -1), QColor(72, 40, 36));
        }
        return;
    }
    // Checked: the button face with the 32 x 32 picture centred on it.
    p.fillRect(r, pal.color(QPalette::Button));
    drawSunkenEdge(p, r, pal);
    p.setClipRect(r.adjusted(1, 1, -1, -1));
    const QRect picture(r.center().x() - 15, r.center().y() - 15, 32, 32);
    if (!CheckedPicture_.isNull()) {
        CheckedPicture_.paint(&p, picture);
    } else {
        // A lit lamp where the unlit one sat.
        const QRect face = r.adjusted(3, 3, -3, -3);
        const int side = std::max(4, std::min(face.width(), face.height()) - 6);
        const QRect lamp(face.center().x() - side / 2 + 1, face.center().y() - side / 2 + 1, side, side);
        drawSunkenEdge(p, lamp, pal);
        p.fillRect(lamp.adjusted(1, 1, -1, -1), QColor(232, 58, 40));
    }
}

}  // namespace tabulon
