// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A small picture the user drags something out of the window with: pressing it and moving
// the mouse past the platform's drag distance asks its source for the data (with whether
// Ctrl was held) and hands that to the platform's drag. A source that returns nothing (it
// has told the user why) starts no drag.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QWidget>
#include <functional>

class QMimeData;

namespace tabulon {

class DragHandle : public QWidget {
    Q_OBJECT
public:
    // The data of a drag; ctrl: Ctrl was held when the drag started. Owned by the caller.
    using Source = std::function<QMimeData*(bool ctrl)>;
    // What runs the drag; the platform's drag (QDrag, copying) unless a test sets another.
    using Starter = std::function<void(QWidget* from, QMimeData* data)>;

    DragHandle(const QIcon& icon, const QString& toolTip, QWidget* parent = nullptr);

    void setSource(Source source) { source_ = std::move(source); }
    // Whether the handle shows and drags now (a layer's grip only on a strip with a layer);
    // always when not set.
    void setActive(std::function<bool()> active) { active_ = std::move(active); }
    static void setStarter(Starter starter);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QIcon icon_;
    bool active() const { return !active_ || active_(); }

    Source source_;
    std::function<bool()> active_;
    QPoint pressedAt_;
    bool pressed_ = false;
    bool ctrlAtPress_ = false;
};

}  // namespace tabulon
