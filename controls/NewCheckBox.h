// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A picture check box. It reports a user's click (stateChanged) apart from any change of
// its value (externalChanged, raised by clicks and by writes from code alike), so that its
// owner can tell the two apart.
#pragma once

#include <QIcon>
#include <QWidget>

namespace tabulon {

class NewCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit NewCheckBox(QWidget* parent = nullptr);

    // Checked. A write that changes the value raises externalChanged; the same value again
    // raises nothing.
    bool Value() const { return Value_; }
    void setValue(bool value);
    // Enabling goes through QWidget::setEnabled; a disabled box shows a plain panel.
    bool Enabled() const { return isEnabled(); }

    // The unchecked look (a raised picture button) and the checked look (a 32 x 32 picture
    // on a button-face panel). Until set, the box draws its own.
    void setUncheckedPicture(const QIcon& picture);
    void setCheckedPicture(const QIcon& picture);

signals:
    // The user toggled the box; the new value.
    void stateChanged(bool bValue);
    // The value changed, by a click or by a write of Value.
    void externalChanged(bool bNewValue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Value_ = false;
    QIcon UncheckedPicture_;
    QIcon CheckedPicture_;
};

}  // namespace tabulon
