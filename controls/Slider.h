// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A horizontal slider with a value tip while the thumb is dragged. The owner hears about a
// drag only when it ends on a new value; values written from code raise nothing. The keys
// (arrows a step, Page Up/Down a tenth of the range, Home/End the ends) and the mouse wheel
// move it too, each move that lands on a new value reported at once. Its value shows in its
// tooltip and, while it has the keyboard focus, beside the thumb; screen readers read it.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace tabulon {

class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);

    // Lowest value. A value not below Max becomes Max - 1; Val is clamped again.
    int32_t Min() const { return Min_; }
    void setMin(int32_t value);
    // Highest value. A value not above Min becomes Min + 1; Val is clamped again.
    int32_t Max() const { return Max_; }
    void setMax(int32_t value);
    // The value, always within Min..Max. Writing it moves the thumb and raises nothing.
    int32_t Val() const { return Val_; }
    void setVal(int32_t value);
    // Width of the thumb in twips, at least 120.
    int32_t ThumbWidth() const { return ThumbWidth_; }
    void setThumbWidth(int32_t twipsWide);
    // Colour of the track; the button face colour until written.
    QColor BackColor() const { return BackColor_; }
    void setBackColor(const QColor& colour);
    // 0: no border, 1: a single line around the control.
    int16_t BorderStyle() const { return BorderStyle_; }
    void setBorderStyle(int16_t style);
    // Enabling goes through QWidget::setEnabled; the thumb shows only while enabled.
    bool Enabled() const { return isEnabled(); }

    // The words for the two sides of a range around 0, "L"/"R" until written, and a unit
    // after the number: the tip then reads "late 20 %".
    void setSideWords(const QString& below, const QString& above, const QString& unit = QString());
    // The value as the tip shows it.
    QString ValueText() const;

    // True between a mouse button going down and the drag ending.
    bool Dragging() const { return Dragging_; }

signals:
    // A drag ended on a value other than the one it started from; Val is the new value.
    void changed(int32_t PreviousValue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Inner area (inside the border) in logical pixels.
    QRect inner() const;
    // Thumb's left edge in twips from the inner area's left.
    double thumbLeft() const;
    void layoutTip();
    void dragTo(double xTwips);
    void endDrag();
    // Moves by keyboard or wheel to value, reporting a new value at once.
    void stepTo(int64_t value);
    bool tipShown() const;
    void showKeyTip();
    void hideKeyTip();

    int32_t Min_ = 0;
    int32_t Max_ = 100;
    int32_t Val_ = 100;
    int32_t ThumbWidth_ = 240;
    QColor BackColor_;
    int16_t BorderStyle_ = 1;
    bool Dragging_ = false;
    int32_t DragStartValue_ = 0;
    int WheelAngle_ = 0;
    bool KeyTip_ = false;  // the value shows after a key or wheel move
    QString Below_ = QStringLiteral("L");
    QString Above_ = QStringLiteral("R");
    QString Unit_;
    QLabel* lblVal_;
};

}  // namespace tabulon
