// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tabulon-drop-target: a window that takes one drop as a sequencer would (copying) and
// writes what it received to OUT, a line per format: the format, a tab, its data (the
// text/uri-list and application/x-lmms-stringpair data as they are, other formats by size).
// It prints "target X Y" (the screen position of its centre) once it shows, and ends after
// the drop, or after the given seconds (default 120) with status 1.
// Usage: tabulon-drop-target OUT [SECONDS]
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class DropTarget : public QWidget {
public:
    explicit DropTarget(QString out) : out_(std::move(out)) {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop target"));
        resize(300, 300);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        const QMimeData* data = event->mimeData();
        QFile file(out_);
        if (file.open(QIODevice::WriteOnly)) {
            for (const QString& format : data->formats()) {
                const QByteArray bytes = data->data(format);
                const bool text = format == QStringLiteral("text/uri-list") ||
                                  format == QStringLiteral("application/x-lmms-stringpair");
                file.write(format.toUtf8() + '\t' +
                           (text ? bytes.trimmed() : QByteArray::number(bytes.size()) + " bytes") + '\n');
            }
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
    }

private:
    QString out_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: tabulon-drop-target OUT [SECONDS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    DropTarget target(QString::fromLocal8Bit(argv[1]));
    target.move(700, 200);
    target.show();
    QTimer::singleShot(1000, &target, [&] {
        const QPoint centre = target.mapToGlobal(target.rect().center());
        std::printf("target %d %d\n", centre.x(), centre.y());
        std::fflush(stdout);
    });
    QTimer::singleShot(1000 * (argc > 2 ? std::atoi(argv[2]) : 120), &app, [] { QApplication::exit(1); });
    return app.exec();
}
