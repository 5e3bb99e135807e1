// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QApplication>
#include <QIcon>
#include <QStringList>

#include "FileCommands.h"
#include "IconNames.h"
#include "QtMessagePrompt.h"
#include "SingleInstance.h"
#include "frmTabulon.h"
#include "mixcore.h"

int main(int argc, char** argv) {
    // The sound output is made ready while the window builds, not on the first Play.
    sound_output_prepare();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tabulonia"));
    QCoreApplication::setApplicationName(QStringLiteral("Tabulonia"));
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(tabulon::icons::Tabulon)));

    // The document named on the command line: everything after the program's name.
    tabulon::frmTabulonOptions options;
    options.commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));

    // One Tabulon per user. A later start hands its document to the running program, or
    // says that Tabulon runs already; either way it ends here, before any setting is read
    // or written.
    tabulon::SingleInstance instance;
    {
        tabulon::QtMessagePrompt prompt(nullptr);
        if (tabulon::CheckSingleInstance(instance, options.commandLine, prompt) != tabulon::StartDecision::Run)
            return 0;
    }

    tabulon::frmTabulon window(options);
    QObject::connect(&instance, &tabulon::SingleInstance::openRequested, &window, [&window](const QString& path) {
        tabulon::OpenWhenWindowIsFree(&window, path, [&window](const QString& document) { window.Files().OpenFile(document); });
    });
    window.show();
    return app.exec();
}
