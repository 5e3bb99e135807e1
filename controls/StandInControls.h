// Minimal slider and check box with the interface of the program's own small controls, used
// until those controls are part of the build.
#pragma once

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tabulon {

// Two small self-painted controls, a slider over an integer range and a box that is on or off.
// They report differently. The slider follows the mouse silently and emits changed once, on
// release, with the value from before the drag; setting it from code emits nothing. The box emits
// externalChanged whenever its value really changes, and a click adds stateChanged after that.
class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr) : QWidget(parent) {}
    int32_t Min() const { return Min_; }
    // Min stays at least 1 below Max, which paintEvent divides by and clamp relies on: setMin(200)
    // with Max at 100 gives 99. To move the range upwards, set Max first.
    void setMin(int32_t v) { Min_ = v >= Max_ ? Max_ - 1 : v; setVal(Val_); }
    int32_t Max() const { return Max_; }
    void setMax(int32_t v) { Max_ = v <= Min_ ? Min_ + 1 : v; setVal(Val_); }
    int32_t Val() const { return Val_; }
    void setVal(int32_t v) { Val_ = std::clamp(v, Min_, Max_); update(); }
    int32_t ThumbWidth() const { return ThumbWidth_; }
    void setThumbWidth(int32_t w) { ThumbWidth_ = std::max(w, 120); }
    QColor BackColor() const { return BackColor_; }
    void setBackColor(const QColor& c) { BackColor_ = c; update(); }
    int16_t BorderStyle() const { return 0; }
    void setBorderStyle(int16_t) {}
    bool Dragging() const { return Dragging_; }

signals:
    void changed(int32_t PreviousValue);

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), BackColor_);
        const int w = std::max(1, width() - 10);
        // The thumb is 10 pixels wide, so its left edge travels over the width less 10: value 50
        // of 0 to 100 in 210 pixels lands at 100.
        const int x = int((Val_ - Min_) * double(w) / (Max_ - Min_));
        p.fillRect(x, 0, 10, height(), palette().button());
    }
    void mousePressEvent(QMouseEvent* e) override {
        Dragging_ = true;
        DragStart_ = Val_;
        mouseMoveEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!Dragging_) return;
        const double w = std::max(1, width() - 10);
        const double x = std::clamp(e->position().x() - 5, 0.0, w);
        // This reverses the painting: 5 is taken off to centre the thumb on the pointer, so a
        // pointer at 105 in 210 pixels gives 50.
        setVal(int32_t(std::nearbyint(x / w * (Max_ - Min_) + Min_)));
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (!Dragging_) return;
        Dragging_ = false;
        if (Val_ != DragStart_) emit changed(DragStart_);
    }

private:
    int32_t Min_ = 0, Max_ = 100, Val_ = 100, ThumbWidth_ = 240, DragStart_ = 0;
    QColor BackColor_;
    bool Dragging_ = false;
};

class NewCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit NewCheckBox(QWidget* parent = nullptr) : QWidget(parent) {}
    bool Value() const { return Value_; }
    void setValue(bool v) {
        const bool changedValue = v != Value_;
        // The value is stored before the signal, so a listener that asks Value() gets the new one.
        Value_ = v;
        update();
        if (changedValue) emit externalChanged(v);
    }

signals:
    void stateChanged(bool bValue);
    void externalChanged(bool bNewValue);

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Value_ ? palette().button() : palette().base());
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (Value_) p.drawText(rect(), Qt::AlignCenter, "M");
    }
    void mousePressEvent(QMouseEvent*) override {
        setValue(!Value_);
        emit stateChanged(Value_);
    }

private:
    bool Value_ = false;
};

}  // namespace tabulon
