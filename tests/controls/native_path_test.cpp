// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "NativePath.h"

using tabulon::nativeFromPath;
using tabulon::pathFromNative;

// A file name's bytes survive the window's strings whatever they are, and a name in UTF-8
// reads as its own characters.
class NativePathTest : public QObject {
    Q_OBJECT

private slots:
    void bytesComeBackUnchanged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::newRow("ascii") << QByteArray("/home/me/beat.tbn") << true;
        QTest::newRow("utf-8") << QByteArray("/home/me/d\xc3\xa9j\xc3\xa0 \xf0\x9f\xa5\x81.tbn") << true;
        QTest::newRow("latin-1 byte") << QByteArray("/tmp/caf\xe9.tbn") << false;
        // The literal is split because a hex escape takes as many hex digits as follow, so an
        // unbroken \xffb would swallow the b.
        QTest::newRow("lone 0xff") << QByteArray("/tmp/a\xff" "b") << false;
        QTest::newRow("cut sequence at end") << QByteArray("/tmp/a\xc3") << false;
        // Decoded loosely, C0 AF would give 0x2F, a slash, so a lenient decoder would add a path
        // separator and lose the two original bytes.
        QTest::newRow("overlong slash") << QByteArray("/tmp/\xc0\xaf.tbn") << false;
        QTest::newRow("encoded surrogate") << QByteArray("/tmp/\xed\xa0\x80.tbn") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("/tmp/\xf4\x90\x80\x80") << false;
    }
    void bytesComeBackUnchanged() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        const QString path = pathFromNative(bytes);
        QCOMPARE(nativeFromPath(path), bytes);
        // Rows with malformed UTF-8 promise only the round trip, as fromUtf8 puts replacement
        // characters where it cannot decode.
        if (readable) QCOMPARE(path, QString::fromUtf8(bytes));
    }
};

QTEST_MAIN(NativePathTest)
#include "native_path_test.moc"
