// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window on the sound card (MIXCORE_AUDIO unset) when the sound server dies while the
// loop plays: the window stops the loop and says so once, and once the server is back Play
// opens the device afresh. The shell commands that kill and start the server come from
// TABULON_KILL_SOUND_SERVER and TABULON_START_SOUND_SERVER (.ci/soundcard sets both).
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include "WindowFixture.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

bool runShell(const char* variable) {
    const QString command = QString::fromLocal8Bit(qgetenv(variable));
    return !command.isEmpty() && QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0;
}

}  // namespace

class SoundCardWindowCheck : public QObject {
    Q_OBJECT
private slots:
    void lostServerStopsTheLoopAndPlayRecovers() {
        if (qEnvironmentVariableIsEmpty("TABULON_KILL_SOUND_SERVER")) QSKIP("no sound server to kill");
        qunsetenv("MIXCORE_AUDIO");
        WindowUnderTest w;
        w->show();
        int beats = 0;
        QObject::connect(w.window.get(), &frmTabulon::positionShown, [&beats] { ++beats; });

        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY2(w->bMasterPlaying(), "Couldn't open wave output device.");
        QVERIFY(waitFor([&] { return beats >= 3; }));
        QVERIFY(runShell("TABULON_KILL_SOUND_SERVER"));
        QVERIFY(waitFor([&] { return !w.messages.texts.empty(); }));
        QVERIFY(QString::fromStdString(w.messages.texts[0]).startsWith("The sound device stopped: "));
        QVERIFY(!w->bMasterPlaying());
        QTest::qWait(1500);
        QCOMPARE(w.messages.texts.size(), size_t(1));

        if (qEnvironmentVariableIsEmpty("TABULON_START_SOUND_SERVER")) return;
        QVERIFY(runShell("TABULON_START_SOUND_SERVER"));
        beats = 0;
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY2(w->bMasterPlaying(), "Couldn't open wave output device.");
        QVERIFY(waitFor([&] { return beats >= 3; }));
        QCOMPARE(w.messages.texts.size(), size_t(1));
        w->StopAll();
    }
};

QTEST_MAIN(SoundCardWindowCheck)
#include "SoundCardWindowCheck.moc"
