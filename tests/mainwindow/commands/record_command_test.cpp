// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The record command through the window stand-in: its dialog (formats with their sizes,
// proposed name, remembered folder), the file it writes, and the loop around it.
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <optional>

#include "DocumentHostDouble.h"
#include "FileSizeLimit.h"
#include "RecordCommand.h"
#include "TempFolder.h"
#include "WavExport.h"
#include "WaveImages.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

QString q(const std::string& path) { return QString::fromStdString(path); }
QVariant lastExported() { return QSettings("Tabulonia", "Tabulonia").value("RecentPaths/LastExported"); }

}  // namespace

class RecordCommandTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings("Tabulonia", "Tabulonia").clear(); }

    // A loop of 88200 frames (one bar of four beats at tempo 120): every format with its
    // sizes, the document's name up to its first dot, the program's folder at first. A
    // cancelled dialog writes nothing, remembers nothing and restarts the loop.
    void dialogOffersBothFormats() {
        DocumentHostDouble host;
        host.setStructure(1, 4, 4, 120);
        QString document = "untitled.tbn";
        RecordCommand record(host, [&] { return document; });
        host.StartMaster(1, 1, 1);
        host.answered.willSave(QString());
        record.cmdRecord_Click();

        const FileDialogRequest& asked = host.answered.requests.back();
        QCOMPARE(asked.title, QString("Save As WAV File"));
        QCOMPARE(asked.filter, QString("CD-quality WAV File 352.8K (*.wav);;Low-quality WAV File 44.1K (*.wav);;"
                                       "Studio WAV File 44100 Hz 24-bit 529.2K (*.wav);;"
                                       "Studio WAV File 48000 Hz 16-bit 384.0K (*.wav);;"
                                       "Studio WAV File 48000 Hz 24-bit 576.0K (*.wav);;"
                                       "Studio WAV File 96000 Hz 24-bit 1.2MB (*.wav);;"
                                       "Studio WAV File 48000 Hz 24-bit, 2 passes 1.2MB (*.wav);;"
                                       "Studio WAV File 48000 Hz 24-bit, 4 passes 2.3MB (*.wav);;"
                                       "Studio WAV File 48000 Hz 24-bit, 8 passes 4.6MB (*.wav)"));
        QCOMPARE(asked.fileName, QString("untitled.wav"));
        QCOMPARE(asked.folder, QString());  // nothing remembered: the dialog's own default
        QVERIFY(!lastExported().isValid());
        QVERIFY(host.playing);
        QCOMPARE(host.starts, 1);  // the loop played on under the dialog

        document = "/home/me/my.beat.tbn";
        host.answered.willSave(QString());
        record.cmdRecord_Click();
        QCOMPARE(host.answered.requests.back().fileName, QString("my.wav"));
    }

    // Each format writes a file of exactly its size, also over a longer file, and the
    // folder is remembered for the next export. The loop played before and plays again.
    void writesTheChosenFormat_data() {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<qint64>("size");
        QTest::newRow("CD quality") << 1 << qint64(352844);
        QTest::newRow("low quality") << 2 << qint64(44144);
        QTest::newRow("48000 Hz 16-bit") << 4 << qint64(384044);
        QTest::newRow("48000 Hz 24-bit, 2 passes") << 7 << qint64(1152044);
    }
    void writesTheChosenFormat() {
        QFETCH(int, filterIndex);
        QFETCH(qint64, size);
        TempFolder dir;
        writeBytes(dir / "out.wav", std::vector<uint8_t>(500000, 7));
        DocumentHostDouble host;
        host.setStructure(1, 4, 4, 120);
        host.addBuiltin("KICK3");
        host.docLayers.Strip(1).Track().AddNoteByPos(1, 1, 1, 0.8f, 0.0f, 1.0f, false, false, true, false, 0);
        RecordCommand record(host, [] { return QString("untitled.tbn"); });
        host.StartMaster(1, 1, 1);
        host.answered.willSave(q(dir / "out.wav"), filterIndex);
        record.cmdRecord_Click();

        QCOMPARE(qint64(std::filesystem::file_size(dir / "out.wav")), size);
        QCOMPARE(dir.names(), std::vector<std::string>{"out.wav"});
        QCOMPARE(lastExported().toString(), q(dir.path().string()) + '/');
        QVERIFY(host.playing);
        QCOMPARE(host.lastStart.bar, int16_t(1));
        QCOMPARE(host.answered.requests.size(), size_t(1));

        host.answered.willSave(QString());
        record.cmdRecord_Click();
        QCOMPARE(host.answered.requests.back().folder, q(dir.path().string()) + '/');
    }

    // A change made while the loop was stopped leaves the reverb stale; the export rebuilds
    // it first, so it carries the reverb of the loop as it is heard.
    void staleReverbIsRebuiltFirst() {
        TempFolder dir;
        DocumentHostDouble host;
        host.setStructure(1, 4, 4, 120);
        host.addBuiltin("SNARE1");
        host.RunReverbItem(0);
        host.StartMaster(1, 1, 1);  // the reverb is built for the loop as it is
        host.StopAll();
        host.docLayers.Strip(1).Track().AddNoteByPos(1, 2, 1, 0.9f, 0.0f, 1.0f, false, false, false, false, 0);
        host.ReverbMonitor().setMasterChanged(true);
        RecordCommand record(host, [] { return QString("untitled.tbn"); });

        host.answered.willSave(q(dir / "first.wav"));
        record.cmdRecord_Click();
        QVERIFY(!host.ReverbMonitor().MasterChanged());
        QVERIFY(!host.playing);
        host.answered.willSave(q(dir / "second.wav"));
        record.cmdRecord_Click();
        QCOMPARE(readBytes(dir / "first.wav"), readBytes(dir / "second.wav"));

        // A reverb left stale would have given another file.
        host.docLayers.Strip(1).Track().AddNoteByPos(1, 3, 1, 0.9f, 0.0f, 1.0f, false, false, false, false, 0);
        const std::vector<uint8_t> stale = renderExport(ExportQuality::CD);
        host.ReverbMonitor().setMasterChanged(true);
        host.answered.willSave(q(dir / "third.wav"));
        record.cmdRecord_Click();
        QVERIFY(readBytes(dir / "third.wav") != stale);
    }

    // A file that cannot be written (its folder is missing, a plain file, or the disk fills
    // up) is reported once with the file and the system's cause; a file already there stays
    // as it was, no temporary file is left, the progress is gone and the loop plays on.
    void unwritableFileIsReported() {
        TempFolder dir;
        writeBytes(dir / "plain", {'x'});
        const std::vector<uint8_t> old(100, 9);
        writeBytes(dir / "old.wav", old);
        DocumentHostDouble host;
        host.setStructure(1, 4, 4, 120);
        RecordCommand record(host, [] { return QString("untitled.tbn"); });

        struct Refusal {
            std::string target;
            const char* cause;
            bool diskFull;
        };
        const Refusal refusals[] = {
            {dir / "no-such-folder/out.wav", "No such file or directory", false},
            {dir / "plain/out.wav", "Not a directory", false},
            {dir / "old.wav", "File too large", true},
        };
        for (const Refusal& refusal : refusals) {
            host.messages.texts.clear();
            host.StartMaster(1, 1, 1);
            host.answered.willSave(q(refusal.target));
            {
                std::optional<FileSizeLimit> full;
                if (refusal.diskFull) full.emplace(1000);
                record.cmdRecord_Click();
            }
            QCOMPARE(host.messages.texts.size(), size_t(1));
            QCOMPARE(host.messages.texts[0],
                     "The WAV file could not be written.\ncannot write " + refusal.target + ": " + refusal.cause);
            QVERIFY(!host.StatusBar1().Active());
            QVERIFY(host.playing);
            QVERIFY(host.Window()->isEnabled());
        }
        QCOMPARE(readBytes(dir / "old.wav"), old);
        QCOMPARE(dir.names(), (std::vector<std::string>{"old.wav", "plain"}));
    }
};

QTEST_MAIN(RecordCommandTest)
#include "record_command_test.moc"
