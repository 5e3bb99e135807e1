// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cstdlib>

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

#include "IconNames.h"

namespace {

QImage render(const char* name, int logical, qreal ratio) {
    return QIcon(name).pixmap(QSize(logical, logical), ratio).toImage().convertToFormat(
        QImage::Format_ARGB32);
}

// Pixels that the picture touches, and how many of them only in part (an edge that falls
// between device pixels and is smeared by antialiasing).
struct Coverage {
    int painted = 0;
    int partial = 0;
};

Coverage coverage(const QImage& image) {
    Coverage c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha > 0) ++c.painted;
            if (alpha > 0 && alpha < 255) ++c.partial;
        }
    return c;
}

int largestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

}  // namespace

// The compiled-in pictures: every name resolves, each renders at the screen's own
// resolution, and the square-cut ones land on whole device pixels at 100 % and 200 %.
class IconsTest : public QObject {
    Q_OBJECT

private slots:
    // The resource holds exactly the named pictures, so a name in code cannot point at
    // nothing and no picture is left without a name.
    void namesAndResourceAgree() {
        QSet<QString> named;
        for (const char* name : tabulon::icons::All) named.insert(QString::fromLatin1(name));
        QSet<QString> compiled;
        for (const QString& file : QDir(":/icons").entryList(QDir::Files))
            compiled.insert(":/icons/" + file);
        QCOMPARE(compiled, named);
    }

    void everyPictureIsAValidDrawing() {
        for (const char* name : tabulon::icons::All) {
            QSvgRenderer renderer{QString::fromLatin1(name)};
            QVERIFY2(renderer.isValid(), name);
            // Pictures keep their shape: the logo is wider than high.
            const QSize size = renderer.defaultSize().scaled(16, 16, Qt::KeepAspectRatio);
            const QImage image = render(name, 16, 1.0);
            QCOMPARE(image.size(), size);
            QVERIFY2(coverage(image).painted > 16, name);
        }
    }

    // On a 200 % screen the picture is drawn afresh at twice the pixels, exactly as the
    // drawing itself renders at that size, not a small image blown up.
    void highResolutionPicturesAreDrawnAtFullResolution() {
        for (const char* name : tabulon::icons::All) {
            const QPixmap pixmap = QIcon(name).pixmap(QSize(16, 16), 2.0);
            QCOMPARE(pixmap.devicePixelRatio(), 2.0);
            QSvgRenderer renderer{QString::fromLatin1(name)};
            const QSize size = renderer.defaultSize().scaled(32, 32, Qt::KeepAspectRatio);
            QCOMPARE(pixmap.size(), size);
            QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            {
                QPainter p(&drawn);
                renderer.render(&p);
            }
            QCOMPARE(largestDifference(pixmap.toImage(), drawn), 0);
        }
    }

    // Pictures made of straight, upright lines have no smeared edge at their design size
    // or at twice it; at an odd size in between they do, which shows the test can tell.
    void uprightPicturesAreCrispAtOneAndTwoTimes() {
        const char* upright[] = {tabulon::icons::Stop, tabulon::icons::Properties, tabulon::icons::AddNote};
        for (const char* name : upright) {
            for (qreal ratio : {1.0, 2.0}) {
                const Coverage c = coverage(render(name, 16, ratio));
                QVERIFY2(c.painted > 0, name);
                QVERIFY2(c.partial * 20 <= c.painted, qPrintable(QString("%1 at %2: %3 of %4 pixels smeared")
                                                                      .arg(name).arg(ratio).arg(c.partial).arg(c.painted)));
            }
        }
        const Coverage odd = coverage(render(tabulon::icons::Stop, 19, 1.0));
        QVERIFY(odd.partial * 20 > odd.painted);
    }
};

QTEST_MAIN(IconsTest)
#include "icons_test.moc"
