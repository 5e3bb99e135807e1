// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// screengrab: saves what an X display shows as a PNG, cut to the windows on it. Run on the
// same display as the program to picture (scripts/screenshot runs both under Xvfb, whose
// root window is plain black with -br, so everything that is not that black is a window).
// Usage: screengrab OUT.png [WAIT_MS]
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

namespace {

// The smallest rectangle holding every pixel that differs from the top-left corner's
// background colour, when the corner is background; the whole image otherwise.
QRect contentOf(const QImage& image, QRgb background) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == (background & 0xFFFFFF)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return image.rect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

int main(int argc, char** argv) {
    // Device pixels, whatever scale the pictured program uses.
    qputenv("QT_SCALE_FACTOR", "1");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screengrab OUT.png [WAIT_MS]\n");
        return 2;
    }
    if (argc > 2) QThread::msleep(std::strtoul(argv[2], nullptr, 10));
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "screengrab: no screen\n");
        return 1;
    }
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (shot.isNull()) {
        std::fprintf(stderr, "screengrab: could not read the screen\n");
        return 1;
    }
    const QRect content = contentOf(shot, qRgb(0, 0, 0));
    if (!shot.copy(content).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "screengrab: could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d\n", argv[1], content.width(), content.height());
    return 0;
}
