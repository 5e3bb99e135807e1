// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tabulon-drag-source: the main window with a rhythm document opened, shown at the top left
// of the screen, printing the screen position of the centre of its drag handle ("handle X
// Y") and of the first layer's grip ("grip X Y") once it shows. A script then drags from
// there with the system's pointer. Ends after the given seconds (default 120).
// Usage: tabulon-drag-source IN.tbn [SECONDS]
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "DragHandle.h"
#include "TrackController.h"
#include "frmTabulon.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: tabulon-drag-source IN.tbn [SECONDS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    tabulon::frmTabulonOptions options;
    options.commandLine = QString::fromLocal8Bit(argv[1]);
    tabulon::frmTabulon window(options);
    window.move(0, 0);
    window.show();
    auto report = [&] {
        auto centre = [](QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); };
        const QPoint handle = centre(window.cmdDragLoop);
        std::printf("handle %d %d\n", handle.x(), handle.y());
        if (window.Layers().LayerCount() > 0) {
            auto* grip = window.Layers().Strip(1).findChild<tabulon::DragHandle*>(QStringLiteral("picGrip"));
            if (grip != nullptr) {
                const QPoint at = centre(grip);
                std::printf("grip %d %d\n", at.x(), at.y());
            }
        }
        std::fflush(stdout);
    };
    // Once the window is mapped and placed.
    QTimer::singleShot(1500, &window, report);
    QTimer::singleShot(1000 * (argc > 2 ? std::atoi(argv[2]) : 120), &app, &QApplication::quit);
    return app.exec();
}
