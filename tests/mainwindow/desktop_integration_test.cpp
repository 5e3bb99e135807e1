// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The desktop knows rhythm documents as their own type, by extension and by content, and
// offers Tabulon to open them with the document's path.
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kType = QStringLiteral("application/x-tabulon-rhythm");

// The first 546 bytes of a rhythm without layers: bank position, the identifier words,
// blank texts, options, structure and two zero counts.
QByteArray emptyRhythm() {
    QByteArray bytes(546, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xff);
    };
    put32(0, 543);
    put32(4, 4556342);
    put32(8, 443902);
    for (int i = 12; i < 512; ++i) bytes[i] = ' ';
    return bytes;
}

}  // namespace

class DesktopIntegrationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rhythmDocumentsAreRecognised();
    void desktopEntryOpensTheTypeWithItsPath();

private:
    QTemporaryDir share_;
};

void DesktopIntegrationTest::initTestCase() {
    const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (updater.isEmpty()) QSKIP("update-mime-database is not installed");
    QVERIFY(share_.isValid());
    QVERIFY(QDir(share_.path()).mkpath(QStringLiteral("mime/packages")));
    const QString source = QFINDTESTDATA("../../resources/desktop/tabulon-rhythm.xml");
    QVERIFY(!source.isEmpty());
    QVERIFY(QFile::copy(source, share_.filePath(QStringLiteral("mime/packages/tabulon-rhythm.xml"))));
    // Before the first use of the database, which reads the data folders once.
    qputenv("XDG_DATA_DIRS", (share_.path() + QStringLiteral(":/usr/local/share:/usr/share")).toLocal8Bit());
    QCOMPARE(QProcess::execute(updater, {share_.filePath(QStringLiteral("mime"))}), 0);
}

void DesktopIntegrationTest::rhythmDocumentsAreRecognised() {
    QMimeDatabase db;
    QCOMPARE(db.mimeTypeForFile(QStringLiteral("/home/ana/samba.tbn"), QMimeDatabase::MatchExtension).name(), kType);
    QCOMPARE(db.mimeTypeForData(emptyRhythm()).name(), kType);

    // A rhythm renamed without its extension is still known by its content.
    QTemporaryDir dir;
    QFile renamed(dir.filePath(QStringLiteral("samba-backup")));
    QVERIFY(renamed.open(QIODevice::WriteOnly));
    renamed.write(emptyRhythm());
    renamed.close();
    QCOMPARE(db.mimeTypeForFile(renamed.fileName()).name(), kType);

    // Other identifier words are not a rhythm.
    QByteArray other = emptyRhythm();
    other[8] = 0;
    QVERIFY(db.mimeTypeForData(other).name() != kType);
}

void DesktopIntegrationTest::desktopEntryOpensTheTypeWithItsPath() {
    QFile entry(QFINDTESTDATA("../../resources/desktop/tabulon.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    // Comments (the licence lines) may stand above the group header, nothing else.
    const auto header = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return !line.startsWith(QLatin1Char('#')) && !line.trimmed().isEmpty();
    });
    QVERIFY(header != lines.end());
    QCOMPARE(*header, QStringLiteral("[Desktop Entry]"));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) keys.insert(line.left(eq), line.mid(eq + 1));
    }
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("tabulon %f"));
    QVERIFY(keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';')).contains(kType));
}

QTEST_MAIN(DesktopIntegrationTest)
#include "desktop_integration_test.moc"
