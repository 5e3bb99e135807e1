// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Slider.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "Bevel.h"
#include "Twips.h"

namespace tabulon {

namespace {
// Draws a horizontal slider and moves it by mouse, keys, wheel or accessibility tool. A drag
// remembers its start value, moves Val_ with the pointer and emits changed once on release, while
// keys and wheel go through stepTo, which emits at once. Both paths use setVal, which clamps,
// refreshes the tip and repaints. Dragging_ and KeyTip_ together decide whether the value label
// shows. Positions are computed in twips and turned into pixels for drawing.
constexpr double kTrackHeightTw = 90;
constexpr int32_t kMinThumbWidthTw = 120;

// What a screen reader hears: a slider with its value, its range and its text.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(Slider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The value interface is the second base class, so the pointer must be converted to it
        // before it becomes a void*; a bare this would point at the wrong part of the object.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return slider()->ValueText();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider()->Val(); }
    void setCurrentValue(const QVariant& value) override { slider()->setVal(value.toInt()); }
    QVariant maximumValue() const override { return slider()->Max(); }
    QVariant minimumValue() const override { return slider()->Min(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    Slider* slider() const { return static_cast<Slider*>(widget()); }
};

QAccessibleInterface* sliderAccessible(const QString&, QObject* object) {
    // Qt asks each installed factory in turn, and null leaves the object to the others.
    if (auto* slider = qobject_cast<Slider*>(object)) return new SliderAccessible(slider);
    return nullptr;
}

}  // namespace

Slider::Slider(QWidget* parent) : QWidget(parent), BackColor_(palette().color(QPalette::Button)) {
    // The static local runs its initialiser once, so the factory is installed a single time
    // however many sliders are made.
    static const bool factoryInstalled = (QAccessible::installFactory(sliderAccessible), true);
    (void)factoryInstalled;
    // Tab and click give it the keyboard; the wheel works whenever the pointer is over it.
    setFocusPolicy(Qt::StrongFocus);
    lblVal_ = new QLabel(this);
    lblVal_->setObjectName("lblVal");
    lblVal_->setAlignment(Qt::AlignCenter);
    lblVal_->setFrameShape(QFrame::Box);
    lblVal_->setLineWidth(1);
    lblVal_->setAutoFillBackground(true);
    QPalette tipColours = lblVal_->palette();
    tipColours.setColor(QPalette::Window, tipColours.color(QPalette::ToolTipBase));
    tipColours.setColor(QPalette::WindowText, tipColours.color(QPalette::ToolTipText));
    lblVal_->setPalette(tipColours);
    QFont small("Small Fonts");
    small.setPointSizeF(6);
    lblVal_->setFont(small);
    // The label lies over the slider, so mouse events must pass through it to reach the slider
    // underneath.
    lblVal_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblVal_->hide();
    resize(sizeTw(1275, 300));
}

void Slider::setMin(int32_t value) {
    // The range must never be empty, because thumbLeft and dragTo divide by or scale with its
    // width. To go from 0..100 to 200..300, call setMax first: setMin(200) on its own would end at
    // 99.
    if (value >= Max_) value = Max_ - 1;
    Min_ = value;
    setVal(Val_);
}

void Slider::setMax(int32_t value) {
    if (value <= Min_) value = Min_ + 1;
    Max_ = value;
    setVal(Val_);
}

void Slider::setVal(int32_t value) {
    const int32_t before = Val_;
    Val_ = std::clamp(value, Min_, Max_);
    layoutTip();
    update();
    if (Val_ != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, Val_);
        QAccessible::updateAccessibility(&changed);
    }
}

void Slider::setSideWords(const QString& below, const QString& above, const QString& unit) {
    Below_ = below;
    Above_ = above;
    Unit_ = unit;
    layoutTip();
}

void Slider::setThumbWidth(int32_t twipsWide) {
    ThumbWidth_ = std::max(twipsWide, kMinThumbWidthTw);
    layoutTip();
    update();
}

void Slider::setBackColor(const QColor& colour) {
    BackColor_ = colour;
    update();
}

void Slider::setBorderStyle(int16_t style) {
    BorderStyle_ = style;
    layoutTip();
    update();
}

QRect Slider::inner() const {
    // Any style other than 1 counts as no border.
    const int border = BorderStyle_ == 1 ? 1 : 0;
    return rect().adjusted(border, border, -border, -border);
}

double Slider::thumbLeft() const {
    // The thumb's left edge travels over the inner width less the thumb. With 1240 twips inside
    // and a thumb of 240 the span is 1000, so 25 in a range of 0..100 puts the edge at 250.
    const double span = twips(inner().width()) - ThumbWidth_;
    return double(Val_ - Min_) / (double(Max_) - Min_) * span;
}

QString Slider::ValueText() const {
    const QString unit = Unit_.isEmpty() ? QString() : QStringLiteral(" ") + Unit_;
    if (Min_ < 0) {
        if (Val_ == 0) return QStringLiteral("0") + unit;
        // The value is widened before the sign change, since the lowest int32_t has no positive
        // counterpart. With the default words and the unit "%", -20 reads "L 20 %".
        if (Val_ < 0) return Below_ + QStringLiteral(" ") + QString::number(-qint64(Val_)) + unit;
        return Above_ + QStringLiteral(" ") + QString::number(Val_) + unit;
    }
    return QString::number(Val_) + unit;
}

bool Slider::tipShown() const { return Dragging_ || KeyTip_; }

// Places the value tip beside the thumb: to its right in the lower half of the range, to
// its left in the upper half, so that it never runs off the nearer end.
void Slider::layoutTip() {
    // A hidden tip is not kept up to date, so whoever shows it must set its flag first and then
    // call this.
    if (!tipShown()) return;
    lblVal_->setText(ValueText());
    const QFontMetrics metrics(lblVal_->font());
    const int tipWidth = metrics.horizontalAdvance(lblVal_->text()) + 6;
    const int tipHeight = metrics.height() + 2;
    const QRect area = inner();
    const int thumbLeftPx = area.left() + px(thumbLeft());
    // In a range of 0..100 the tip stands to the right at 49 and to the left from 50 on. The
    // double keeps a very wide range from overflowing.
    const int left = Val_ < Min_ + (double(Max_) - Min_) / 2 ? thumbLeftPx + px(ThumbWidth_)
                                                             : thumbLeftPx - tipWidth;
    lblVal_->setGeometry(left, area.top() + (area.height() - tipHeight) / 2, tipWidth, tipHeight);
}

void Slider::dragTo(double xTwips) {
    const double span = twips(inner().width()) - ThumbWidth_;
    if (span <= 0) return;  // no room to move the thumb
    const double half = ThumbWidth_ / 2.0;
    // The pointer holds the middle of the thumb, so this is the reverse of thumbLeft. With a span
    // of 1000 and a thumb of 240, x = 370 gives (370 - 120) / 1000 * 100 = 25.
    const double x = std::clamp(xTwips, half, span + half);
    const double value = (x - half) / span * (double(Max_) - Min_) + Min_;
    setVal(int32_t(std::nearbyint(value)));
}

void Slider::endDrag() {
    Dragging_ = false;
    // The end of a drag takes the tip down even if a key or the focus had brought it up before.
    KeyTip_ = false;
    lblVal_->hide();
    lblVal_->clear();
}

void Slider::showKeyTip() {
    KeyTip_ = true;
    layoutTip();
    lblVal_->show();
    lblVal_->raise();
}

void Slider::hideKeyTip() {
    KeyTip_ = false;
    // During a drag the tip belongs to the drag, so only the key flag is dropped.
    if (Dragging_) return;
    lblVal_->hide();
    lblVal_->clear();
}

void Slider::stepTo(int64_t value) {
    // The flag must be set before setVal, whose layoutTip call then writes the new text. The tip
    // also appears when the value is already at an end and does not move.
    showKeyTip();
    const int32_t previous = Val_;
    // Callers add their step in 64 bits and the limit is applied before narrowing, so a step past
    // the ends of int32_t cannot wrap round.
    setVal(int32_t(std::clamp<int64_t>(value, Min_, Max_)));
    if (Val_ != previous) emit changed(previous);
}

void Slider::mousePressEvent(QMouseEvent* event) {
    Dragging_ = true;
    // Taken before dragTo, because the press itself already moves the thumb to the pointer.
    DragStartValue_ = Val_;
    dragTo(twips(1) * (event->position().x() - inner().left()));
    // dragTo returns early when the thumb has no room, so the tip is laid out here in any case.
    layoutTip();
    lblVal_->show();
    lblVal_->raise();
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (Dragging_) dragTo(twips(1) * (event->position().x() - inner().left()));
}

void Slider::mouseReleaseEvent(QMouseEvent*) {
    // After Escape the button is still down; its release arrives here with no drag running and
    // reports nothing.
    if (!Dragging_) return;
    // Emitted before endDrag, so a directly connected handler still sees Dragging() as true.
    if (Val_ != DragStartValue_) emit changed(DragStartValue_);
    endDrag();
}

void Slider::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && Dragging_) {
        // Escape gives up the drag: the start value returns and changed is not raised.
        Val_ = DragStartValue_;
        endDrag();
        layoutTip();
        update();
        return;
    }
    // A key step during a drag would report a value before the drag has ended. Combinations with
    // Ctrl, Alt or Meta are passed on, which leaves them to the parent.
    if (Dragging_ || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    // A range of 0..100 gives a page of 10; 0..5 would give 0, so at least one step is taken.
    const int64_t page = std::max<int64_t>(1, (int64_t(Max_) - Min_) / 10);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: stepTo(int64_t(Val_) - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Up: stepTo(int64_t(Val_) + 1); break;
    case Qt::Key_PageDown: stepTo(int64_t(Val_) - page); break;
    case Qt::Key_PageUp: stepTo(int64_t(Val_) + page); break;
    case Qt::Key_Home: stepTo(Min_); break;
    case Qt::Key_End: stepTo(Max_); break;
    default: event->ignore(); return;
    }
    event->accept();
}

// One notch of the wheel moves as many steps as the desktop scrolls lines; up and right
// raise the value.
void Slider::wheelEvent(QWheelEvent* event) {
    if (Dragging_ || !isEnabled()) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    WheelAngle_ += angle.y() != 0 ? angle.y() : -angle.x();
    // Fine-grained devices send parts of a notch, so the rest is carried over: three events of 50
    // add up to 150, which is one notch with 30 left. Division truncates toward zero, so turning
    // down works the same way.
    const int notches = WheelAngle_ / 120;
    WheelAngle_ -= notches * 120;
    // At least one step per notch, even if the desktop is set to scroll no lines.
    if (notches != 0) stepTo(int64_t(Val_) + int64_t(notches) * std::max(1, QApplication::wheelScrollLines()));
    event->accept();
}

// Reached by the keyboard, the slider shows its value until it loses the focus.
void Slider::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A focus gained by a click is left out, as the mouse press shows the tip itself.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason)
        showKeyTip();
    update();
}

void Slider::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    hideKeyTip();
    update();
}

void Slider::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // The wheel can bring up the tip on a slider without the focus; no focus loss would then
    // remove it, so the leaving pointer does.
    if (!hasFocus()) hideKeyTip();
}

// The tooltip tells what the slider does and where it stands.
bool Slider::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString value = ValueText();
        QToolTip::showText(help->globalPos(), toolTip().isEmpty() ? value : toolTip() + QStringLiteral(": ") + value,
                           this);
        // Reporting the event as handled keeps QWidget from showing its own tooltip without the
        // value.
        return true;
    }
    return QWidget::event(event);
}

void Slider::resizeEvent(QResizeEvent*) { layoutTip(); }

void Slider::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // A disabled widget gets no mouse release, so the drag must end here or Dragging_ would
        // stay set.
        if (!isEnabled() && Dragging_) endDrag();
        update();
    }
    QWidget::changeEvent(event);
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    if (BorderStyle_ == 1) drawOutline(p, rect(), pal.color(QPalette::Shadow));
    const QRect area = inner();
    if (area.width() <= 0 || area.height() <= 0) return;

    // The track: a thin bordered bar across the whole width, filled with the back colour.
    const int trackHeight = px(kTrackHeightTw);
    const QRect track(area.left(), area.top() + (area.height() - trackHeight) / 2, area.width(),
                      trackHeight);
    p.fillRect(track, BackColor_);
    drawOutline(p, track, pal.color(QPalette::Shadow));

    if (!isEnabled()) return;
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
    // The thumb: a raised block as high as the control, with a grip line down its middle.
    const QRect thumb(area.left() + px(thumbLeft()), area.top(), px(ThumbWidth_), area.height());
    drawRaisedPanel(p, thumb, pal);
    // The grip is two columns wide, dark then light: a thumb 16 pixels wide has them at 7 and 8
    // from its left.
    const int grip = thumb.left() + thumb.width() / 2 - 1;
    // The grip leaves 5 pixels free above and below, so at a height of 10 or less nothing would
    // remain to draw.
    if (thumb.height() > 10) {
        p.fillRect(QRect(grip, thumb.top() + 5, 1, thumb.height() - 10), pal.color(QPalette::Mid));
        p.fillRect(QRect(grip + 1, thumb.top() + 5, 1, thumb.height() - 10), pal.color(QPalette::Light));
    }
}

}  // namespace tabulon
