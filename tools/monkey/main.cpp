// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tabulon-monkey: random clicks and keys on the program's real window for a while, in one
// process, on whatever platform Qt runs (offscreen in CI). Fails with a non-zero status
// when the program crashes (a sanitizer build reports it first) or when its event loop
// stalls for more than five seconds; the events, one a line, go to the log file as they
// happen, so that the last of them survive a crash.
// Usage: tabulon-monkey --seed N [--seconds S] [--folder DIR] [--log FILE]
// DIR (default: a folder "monkey" in the home folder) receives whatever the file dialogs
// are answered with; the home and settings folders are the caller's to make private.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <random>

#include "EventLog.h"
#include "Monkey.h"
#include "StallDetector.h"

namespace {

// Files that a careless user might open: a document and sounds that are not what their
// names say, or cut short.
void plantDamagedFiles(const QString& folder, quint32 seed) {
    std::mt19937 random(seed);
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    };
    QByteArray noise(4096, '\0');
    for (char& c : noise) c = char(random());
    write("noise.tbn", noise);
    write("noise.wav", noise);
    write("empty.tbn", QByteArray());
    QByteArray riff("RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00"
                    "data\x00\x10\x00\x00",
                    44);
    write("cut-short.wav", riff + noise.left(100));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tabulonia"));
    QCoreApplication::setApplicationName(QStringLiteral("Tabulonia"));
    // Closing the main window must not end the run; the monkey opens a new one.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the random events."), QStringLiteral("N"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("How long to run."), QStringLiteral("S"), QStringLiteral("60")});
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Folder for the file dialogs."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("log"), QStringLiteral("File receiving every event."), QStringLiteral("FILE")});
    parser.addHelpOption();
    parser.process(app);

    monkey::MonkeyOptions options;
    options.seed = parser.value(QStringLiteral("seed")).toUInt();
    options.seconds = parser.value(QStringLiteral("seconds")).toInt();
    options.folder = parser.value(QStringLiteral("folder"));
    if (options.folder.isEmpty()) options.folder = QDir::home().filePath(QStringLiteral("monkey"));
    if (!QDir().mkpath(options.folder)) {
        std::fprintf(stderr, "monkey: cannot make %s\n", qPrintable(options.folder));
        return 2;
    }
    plantDamagedFiles(options.folder, options.seed);

    monkey::EventLog log(parser.value(QStringLiteral("log")));
    const QByteArray seedText = QByteArray::number(options.seed);
    monkey::StallDetector stalls(
        std::chrono::seconds(5),
        [&log, seedText] { return "monkey: seed " + seedText.toStdString() + ", the last 20 events:\n" + log.last(20); },
        &app);

    int status = 0;
    monkey::MonkeyFigures figures;
    {
        monkey::Monkey monkey(options, log);
        monkey.start();
        status = app.exec();
        figures = monkey.figures();
    }
    std::printf(
        "monkey: seed %u, %d s: %ld events (%ld clicks, %ld drags, %ld keys, %ld file dialogs answered, %ld dialogs "
        "closed by the monkey, %ld windows reopened); longest event-loop pause %lld ms; stalls 0\n",
        options.seed, options.seconds, log.count(), figures.clicks, figures.drags, figures.keys, figures.fileDialogs,
        figures.dialogsClosed, figures.windowsReopened, static_cast<long long>(stalls.longestPause().count()));
    if (status != 0)
        std::fprintf(stderr, "monkey: seed %u ended with status %d; the last 20 events:\n%s", options.seed, status,
                     log.last(20).c_str());
    return status;
}
