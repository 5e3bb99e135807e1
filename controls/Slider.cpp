#include "Slider.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Bevel.h"
#include "Twips.h"

namespace tabulon {

namespace {
constexpr double kTrackHeightTw = 90;
constexpr int32_t kMinThumbWidthTw = 120;
}  // namespace

Slider::Slider(QWidget* parent) : QWidget(parent), BackColor_(palette().color(QPalette::Button)) {
    setFocusPolicy(Qt::ClickFocus);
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
    lblVal_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblVal_->hide();
    resize(sizeTw(1275, 300));
}

void Slider::setMin(int32_t value) {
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
    Val_ = std::clamp(value, Min_, Max_);
    layoutTip();
    update();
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
    const int border = BorderStyle_ == 1 ? 1 : 0;
    return rect().adjusted(border, border, -border, -border);
}

double Slider::thumbLeft() const {
    const double span = twips(inner().width()) - ThumbWidth_;
    return double(Val_ - Min_) / (double(Max_) - Min_) * span;
}

QString Slider::tipText() const {
    if (Min_ < 0) {
        if (Val_ == 0) return QStringLiteral("0");
        if (Val_ < 0) return QStringLiteral("L ") + QString::number(-qint64(Val_));
        return QStringLiteral("R ") + QString::number(Val_);
    }
    return QString::number(Val_);
}

// Places the value tip beside the thumb: to its right in the lower half of the range, to
// its left in the upper half, so that it never runs off the nearer end.
void Slider::layoutTip() {
    if (!Dragging_) return;
    lblVal_->setText(tipText());
    const QFontMetrics metrics(lblVal_->font());
    const int tipWidth = metrics.horizontalAdvance(lblVal_->text()) + 6;
    const int tipHeight = metrics.height() + 2;
    const QRect area = inner();
    const int thumbLeftPx = area.left() + px(thumbLeft());
    const int left = Val_ < Min_ + (double(Max_) - Min_) / 2 ? thumbLeftPx + px(ThumbWidth_)
                                                             : thumbLeftPx - tipWidth;
    lblVal_->setGeometry(left, area.top() + (area.height() - tipHeight) / 2, tipWidth, tipHeight);
}

void Slider::dragTo(double xTwips) {
    const double span = twips(inner().width()) - ThumbWidth_;
    if (span <= 0) return;  // no room to move the thumb
    const double half = ThumbWidth_ / 2.0;
    const double x = std::clamp(xTwips, half, span + half);
    const double value = (x - half) / span * (double(Max_) - Min_) + Min_;
    setVal(int32_t(std::nearbyint(value)));
}

void Slider::endDrag() {
    Dragging_ = false;
    lblVal_->hide();
    lblVal_->clear();
}

void Slider::mousePressEvent(QMouseEvent* event) {
    Dragging_ = true;
    DragStartValue_ = Val_;
    dragTo(twips(1) * (event->position().x() - inner().left()));
    layoutTip();
    lblVal_->show();
    lblVal_->raise();
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (Dragging_) dragTo(twips(1) * (event->position().x() - inner().left()));
}

void Slider::mouseReleaseEvent(QMouseEvent*) {
    if (!Dragging_) return;
    if (Val_ != DragStartValue_) emit changed(DragStartValue_);
    endDrag();
}

void Slider::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && Dragging_) {
        Val_ = DragStartValue_;
        endDrag();
        update();
        return;
    }
    event->ignore();
}

void Slider::resizeEvent(QResizeEvent*) { layoutTip(); }

void Slider::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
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
    // The thumb: a raised block as high as the control, with a grip line down its middle.
    const QRect thumb(area.left() + px(thumbLeft()), area.top(), px(ThumbWidth_), area.height());
    drawRaisedPanel(p, thumb, pal);
    const int grip = thumb.left() + thumb.width() / 2 - 1;
    if (thumb.height() > 10) {
        p.fillRect(QRect(grip, thumb.top() + 5, 1, thumb.height() - 10), pal.color(QPalette::Mid));
        p.fillRect(QRect(grip + 1, thumb.top() + 5, 1, thumb.height() - 10), pal.color(QPalette::Light));
    }
}

}  // namespace tabulon
