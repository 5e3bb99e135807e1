// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A picture toggle button that looks pressed while on. Only the user's clicks raise an
// event; writes from code change the look and nothing else.
#pragma once

#include <QIcon>
#include <QWidget>

namespace tabulon {

class GroupCheck : public QWidget {
    Q_OBJECT
public:
    explicit GroupCheck(QWidget* parent = nullptr);

    // Pressed. Writing it redraws the button and raises nothing.
    bool Value() const { return Value_; }
    void setValue(bool value);
    // Enabling goes through QWidget::setEnabled; a disabled button greys its picture.
    bool Enabled() const { return isEnabled(); }

    // Takes over Image1 as the button's picture.
    void SuckImage(const QIcon& Image1);
    QIcon Picture() const { return Picture_; }

signals:
    // The user toggled the button; the new value.
    void stateChanged(bool bValue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Value_ = false;
    QIcon Picture_;
};

}  // namespace tabulon
