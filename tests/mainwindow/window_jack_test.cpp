// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window playing through JACK, against a JACK server of the test's own (the dummy
// driver, a server name of its own): no server says so once; an edit while the loop plays
// hands the new mix over where the loop stands; following the transport, the loop sounds
// while it rolls; a server that goes away is said once and Play works again once one runs.
// Skipped when jackd is not installed.
#include <jack/jack.h>
#include <jack/transport.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <string>
#include <vector>

#include "AudioOutputOption.h"
#include "JackPlayback.h"
#include "LoopDisplay.h"
#include "WindowFixture.h"
#include "mixcore.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

mixcore_jack_status clientStatus() {
    mixcore_jack_status status{};
    jackout_status(&status);
    return status;
}

// A JACK server with the dummy driver under the name JACK_DEFAULT_SERVER gives, with two
// playback ports for the automatic connection.
class JackServer {
public:
    ~JackServer() { stop(); }

    bool start() {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("jackd"), {"-n", qEnvironmentVariable("JACK_DEFAULT_SERVER"), "-d", "dummy", "-r",
                                                 "48000", "-p", "256", "-C", "0", "-P", "2", "-w", "5333"});
        if (!process_.waitForStarted(5000)) return false;
        // Ready once a client can join it.
        return waitFor([] {
            jack_status_t status{};
            jack_client_t* probe = jack_client_open("tabulon-test-probe", JackNoStartServer, &status);
            if (probe == nullptr) return false;
            jack_client_close(probe);
            return true;
        }, 10000);
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

// A client of the test's own that starts and stops the server's transport.
class TransportControl {
public:
    TransportControl() {
        jack_status_t status{};
        client_ = jack_client_open("tabulon-test-transport", JackNoStartServer, &status);
    }
    ~TransportControl() {
        if (client_) jack_client_close(client_);
    }
    bool ok() const { return client_ != nullptr; }
    void start() { jack_transport_start(client_); }
    void stop() { jack_transport_stop(client_); }

private:
    jack_client_t* client_ = nullptr;
};

}  // namespace

class WindowJackTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty())
            QSKIP("jackd is not installed (Debian: jackd2): the window's JACK output is not tested");
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        qputenv("JACK_DEFAULT_SERVER", QByteArray("tabulon-window-test-") + QByteArray::number(qApp->applicationPid()));
        qputenv("JACK_NO_AUDIO_RESERVATION", "1");
        qputenv("MIXCORE_AUDIO", "jack");
    }

    void cleanup() { server_.stop(); }

    void statusLineSaysHowTheTempoWasFound_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("tempo");
        QTest::addColumn<double>("fold");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("xruns");
        QTest::addColumn<QString>("text");
        QTest::newRow("host's tempo") << true << 123.5 << 1.0 << true << 0 << "JACK: 123.5 bpm, 0 xruns";
        QTest::newRow("folded up") << true << 120.0 << 2.0 << true << 1 << "JACK: 120.0 bpm x2, 1 xrun";
        QTest::newRow("folded down") << true << 90.0 << 0.5 << true << 3 << "JACK: 90.0 bpm x1/2, 3 xruns";
        QTest::newRow("own tempo") << true << 100.0 << 0.0 << true << 0
                                   << "JACK: the rhythm's own tempo, 100.0 bpm, 0 xruns";
        QTest::newRow("transport stands") << false << 0.0 << 0.0 << true << 0
                                          << "JACK: waiting for the transport, 0 xruns";
        QTest::newRow("stopped") << false << 0.0 << 0.0 << false << 0 << "JACK: stopped, 0 xruns";
    }
    void statusLineSaysHowTheTempoWasFound() {
        QFETCH(bool, playing);
        QFETCH(double, tempo);
        QFETCH(double, fold);
        QFETCH(bool, follow);
        QFETCH(int, xruns);
        QFETCH(QString, text);
        mixcore_jack_status status{};
        status.open = 1;
        status.playing = playing;
        status.tempo = tempo;
        status.fold = fold;
        status.xruns = uint64_t(xruns);
        AudioOutputSettings settings;
        settings.jack = true;
        settings.followTransport = follow;
        QCOMPARE(JackPlayback::statusText(status, settings), text);
    }

    void withoutAServerPlaySaysSoOnceAndNothingPlays() {
        WindowUnderTest w;
        QVERIFY(w->UsingJack());
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(!w->bMasterPlaying());
        QCOMPARE(w.messages.texts.size(), size_t(1));
        QVERIFY2(QString::fromStdString(w.messages.texts[0]).contains("no JACK server is running"),
                 w.messages.texts[0].c_str());
        QTest::qWait(200);
        QCOMPARE(w.messages.texts.size(), size_t(1));
        QVERIFY(!clientStatus().open);
    }

    // Not following the transport the loop runs on its own clock from its start; an edit
    // (beat clicks switched, then undone) keeps that clock going instead of starting again.
    void anEditWhilePlayingKeepsThePhase() {
        QVERIFY(server_.start());
        WindowUnderTest w;
        AudioOutputSettings own = w->AudioOutput().Settings();
        own.followTransport = false;
        w->AudioOutput().set(own);
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(w->bMasterPlaying());
        QVERIFY(w.messages.texts.empty());
        QVERIFY(waitFor([] { return clientStatus().playing && clientStatus().beat >= 1.0; }));
        const double loopBeats = double(w->Song().Bars()) * w->Song().BeatsPerBar();

        const double beatsPerSecond = w->Song().Tempo() / 60.0;
        // A restart would put the loop back at its start, a beat or more behind where it
        // runs on from; handed over, it stands where its clock says.
        auto editKeepsPhase = [&](const char* what, const std::function<void()>& edit) {
            QVERIFY(waitFor([] { return clientStatus().beat >= 1.0; }));
            QElapsedTimer clock;
            const double before = clientStatus().beat;
            clock.start();
            edit();
            QVERIFY2(w->bMasterPlaying(), what);
            QTest::qWait(60);
            const mixcore_jack_status after = clientStatus();
            const double ran = double(clock.elapsed()) / 1000.0 * beatsPerSecond;
            QVERIFY2(after.playing, what);
            const double moved = std::fmod(after.beat - before + loopBeats, loopBeats);
            QVERIFY2(std::abs(moved - std::fmod(ran, loopBeats)) < 0.5,
                     qPrintable(QStringLiteral("%1: %2 -> %3 in %4 beats").arg(what).arg(before).arg(after.beat).arg(ran)));
        };
        const bool clicks = w->mnuClicks->isChecked();
        editKeepsPhase("beat clicks", [&] { w->mnuClicks->trigger(); });
        QCOMPARE(w->mnuClicks->isChecked(), !clicks);
        editKeepsPhase("undo", [&] { w->mnuUndo->trigger(); });
        QCOMPARE(w->mnuClicks->isChecked(), clicks);

        // The display follows the client's phase, and the status line says the tempo.
        QVERIFY(waitFor([&] { return !w->PosDisplay1().PlayMarks().empty(); }));
        QVERIFY(waitFor([&] { return !w->lblJackStatus->isHidden(); }));
        QVERIFY2(w->lblJackStatus->text().startsWith("JACK: the rhythm's own tempo"), qPrintable(w->lblJackStatus->text()));

        QTest::mouseClick(w->cmdStop, Qt::LeftButton);
        QVERIFY(waitFor([] { return !clientStatus().playing; }));
        QVERIFY(w->PosDisplay1().PlayMarks().empty());
        QVERIFY(w.messages.texts.empty());
    }

    void followingTheLoopSoundsWhileTheTransportRolls() {
        QVERIFY(server_.start());
        TransportControl transport;
        QVERIFY(transport.ok());
        transport.stop();
        WindowUnderTest w;
        AudioOutputSettings following = w->AudioOutput().Settings();
        following.followTransport = true;
        w->AudioOutput().set(following);
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(w->bMasterPlaying());
        QTest::qWait(150);
        QVERIFY(!clientStatus().playing);
        QVERIFY(waitFor([&] { return w->lblJackStatus->text().contains("waiting for the transport"); }));

        transport.start();
        QVERIFY(waitFor([] { return clientStatus().playing; }));
        // jack's own transport gives no tempo: the rhythm's own.
        QVERIFY(waitFor([&] { return w->lblJackStatus->text().contains("own tempo"); }));
        QVERIFY(waitFor([&] { return !w->PosDisplay1().PlayMarks().empty(); }));

        transport.stop();
        QVERIFY(waitFor([] { return !clientStatus().playing; }));
        QVERIFY(waitFor([&] { return w->PosDisplay1().PlayMarks().empty(); }));
        QVERIFY(w->bMasterPlaying());  // armed: it sounds again when the transport rolls

        // The window's Stop silences it however the transport stands.
        QTest::mouseClick(w->cmdStop, Qt::LeftButton);
        transport.start();
        QTest::qWait(150);
        QVERIFY(!clientStatus().playing);
        transport.stop();
        QVERIFY(w.messages.texts.empty());
    }

    void aLostServerIsSaidOnceAndPlayWorksWhenOneIsBack() {
        QVERIFY(server_.start());
        WindowUnderTest w;
        AudioOutputSettings own = w->AudioOutput().Settings();
        own.followTransport = false;
        w->AudioOutput().set(own);
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(waitFor([] { return clientStatus().playing; }));

        server_.stop();
        QVERIFY(waitFor([&] { return !w.messages.texts.empty(); }));
        QVERIFY2(QString::fromStdString(w.messages.texts[0]).startsWith("The JACK server stopped"), w.messages.texts[0].c_str());
        QVERIFY(!w->bMasterPlaying());
        QVERIFY(!clientStatus().open);
        QTest::qWait(300);
        QCOMPARE(w.messages.texts.size(), size_t(1));

        QVERIFY(server_.start());
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(w->bMasterPlaying());
        QVERIFY(waitFor([] { return clientStatus().playing; }));
        QCOMPARE(w.messages.texts.size(), size_t(1));
    }

    // Back to the sound card: the JACK client goes and the loop plays on the card.
    void choosingTheSoundCardClosesTheClient() {
        QVERIFY(server_.start());
        qputenv("MIXCORE_AUDIO", "virtual");
        WindowUnderTest w;
        w->AudioOutput().jackItem()->trigger();
        QTest::mouseClick(w->cmdPlay, Qt::LeftButton);
        QVERIFY(clientStatus().open);
        QVERIFY(waitFor([&] { return !w->lblJackStatus->isHidden(); }));
        w->AudioOutput().soundCardItem()->trigger();
        QVERIFY(!clientStatus().open);
        QVERIFY(w->bMasterPlaying());
        QVERIFY(!!w->lblJackStatus->isHidden());
        QVERIFY(w.messages.texts.empty());
        w->StopAll();
        qputenv("MIXCORE_AUDIO", "jack");
    }

private:
    QTemporaryDir runtime_;
    JackServer server_;
};

QTEST_MAIN(WindowJackTest)
#include "window_jack_test.moc"
