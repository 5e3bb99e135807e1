// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The instrument chooser: families in menu order, keys reported for captions, the import
// entry, and the strip that asked for the menu.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include "SoundSelect.h"

using namespace tabulon;

namespace {

// Searches depth first and returns the first action whose text matches exactly, mnemonic
// ampersands and dots included. A submenu's entries are tried before its own title, so an item
// wins over a submenu of the same name. The result is null when nothing matches.
QAction* findItem(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->menu())
            if (QAction* found = findItem(action->menu(), text)) return found;
        if (action->text() == text) return action;
    }
    return nullptr;
}

}  // namespace

// Each test builds its own chooser, so the strip number remembered from one PopMenus call cannot
// reach another test.
class SoundSelectTest : public QObject {
    Q_OBJECT
private slots:
    void familiesInMenuOrder() {
        SoundSelect chooser;
        QStringList families;
        int items = 0;
        const QList<QAction*> top = chooser.BuiltInMenu()->actions();
        // A top-level action that owns a menu counts as a family. The kits entry owns one too but
        // is left out, because its contents depend on the user's folders and not on the built-in
        // set. Only direct children are counted, so a deeper level of submenus would change the
        // total.
        for (QAction* action : top)
            if (action->menu() && action->menu() != chooser.KitsMenu()) {
                families << action->text();
                items += int(action->menu()->actions().size());
            }
        QCOMPARE(families, (QStringList{"Conga Drums", "Ethnic Percussion", "Hihats", "Kick Drums",
                                        "Misc. Percussion", "Snare Drums"}));
        // The tail is checked by position from the end, so adding an entry below the families
        // shifts these indexes.
        QCOMPARE(items, 62);
        // Under the instruments the kits, then the import, then the layer's shape.
        QCOMPARE(top[top.size() - 5], chooser.KitsMenu()->menuAction());
        QVERIFY(top[top.size() - 4]->isSeparator());
        QCOMPARE(top[top.size() - 3]->text(), QString("Import WAV File ..."));
        QVERIFY(top[top.size() - 2]->isSeparator());
        QCOMPARE(top.last(), chooser.mnuShape());
        QCOMPARE(top.last()->text(), QString("&Shape..."));
    }

    // The user's own kit folder is read when "Kits" opens; a kit's instrument reports its
    // sample, its layer name and the kit's licence; a damaged kit is one disabled entry.
    void kitsListTheUsersKits() {
        // Both variables must point into the temporary folder before the chooser looks for kits.
        // Otherwise kits installed on the machine running the test would appear in the menu.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", QByteArray());
        QDir().mkpath(home.filePath(".hydrogen/data/drumkits/tiny"));
        QDir().mkpath(home.filePath(".local/share/hydrogen/data/drumkits/broken"));
        // The file is closed when f goes out of scope, so the text is on disk before the chooser
        // reads it.
        auto write = [](const QString& path, const QByteArray& text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write(home.filePath(".hydrogen/data/drumkits/tiny/drumkit.xml"),
              "<drumkit_info><name>Tiny Kit</name><license>CC0</license><instrumentList>"
              "<instrument><name>Kick</name><layer><filename>kick.flac</filename></layer></instrument>"
              "</instrumentList></drumkit_info>");
        write(home.filePath(".hydrogen/data/drumkits/tiny/kick.flac"), "");
        // The XML breaks off inside the name element and cannot be parsed, which makes this kit
        // the damaged one.
        write(home.filePath(".local/share/hydrogen/data/drumkits/broken/drumkit.xml"), "<drumkit_info><name>");

        SoundSelect chooser;
        QWidget form;
        QSignalSpy kit(&chooser, &SoundSelect::KitSelect);
        chooser.PopMenus(2, &form, 0, 0, 3000);
        // Popping up the parent menu does not open its submenu, so the signal that fills the kits
        // list is emitted by hand. Without it the loop below would find neither kit.
        emit chooser.KitsMenu()->aboutToShow();
        QAction* kick = nullptr;
        int damaged = 0;
        for (QAction* a : chooser.KitsMenu()->actions()) {
            // The search stays inside the kit's own submenu, so an item named Kick elsewhere
            // cannot be picked up by mistake.
            if (a->menu() && a->text() == "Tiny Kit") kick = findItem(a->menu(), "Kick");
            if (a->objectName() == "mnuDamagedKit") {
                ++damaged;
                QVERIFY(!a->isEnabled());
                QVERIFY(a->text().contains("broken/drumkit.xml cannot be used"));
            }
        }
        QCOMPARE(damaged, 1);
        QVERIFY(kick);
        kick->trigger();
        chooser.BuiltInMenu()->close();
        QCOMPARE(kit.size(), 1);
        QCOMPARE(kit[0][0].value<int16_t>(), int16_t(2));
        QCOMPARE(kit[0][1].toString(), home.filePath(".hydrogen/data/drumkits/tiny/kick.flac"));
        // The layer name joins the kit's name and the instrument's name, so Tiny Kit and Kick give
        // "Tiny Kit - Kick".
        QCOMPARE(kit[0][2].toString(), QString("Tiny Kit - Kick"));
        QCOMPARE(kit[0][3].toString(), QString("CC0"));
        // The environment belongs to the whole process, so the former values go back for the tests
        // that run after this one.
        qputenv("HOME", oldHome);
        qputenv("XDG_DATA_HOME", oldData);
    }

    void shapeReportsTheRequestingStrip() {
        SoundSelect chooser;
        QWidget form;
        QSignalSpy shape(&chooser, &SoundSelect::ShapeClick);
        // The second spy shows that the shape entry does not also count as choosing an instrument.
        QSignalSpy chosen(&chooser, &SoundSelect::ClickSelect);
        chooser.PopMenus(4, &form, 0, 0, 3000);
        chooser.mnuShape()->trigger();
        chooser.BuiltInMenu()->close();
        QCOMPARE(shape.size(), 1);
        QCOMPARE(shape[0][0].value<int16_t>(), int16_t(4));
        QCOMPARE(chosen.size(), 0);
    }

    // The number in a key cannot be worked out from its caption: "Kick Drum 2" has KICK3, while
    // "Snare Tap 3" has SNRTAP3. The pairs are therefore spelled out.
    void captionReportsItsKey_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        QTest::newRow("kick") << "Kick Drum 2" << "KICK3";
        QTest::newRow("open hihat") << "Open Hihat 3" << "OHHAT4";
        QTest::newRow("snare") << "Snare 3" << "SNARE4";
        QTest::newRow("first") << "Conga Tap" << "CONGTAP1";
        QTest::newRow("last") << "Snare Tap 3" << "SNRTAP3";
    }
    void captionReportsItsKey() {
        QFETCH(QString, caption);
        QFETCH(QString, key);
        SoundSelect chooser;
        QSignalSpy spy(&chooser, &SoundSelect::ClickSelect);
        chooser.PopMenus(4, nullptr, 0, 0, 3000);
        QAction* item = findItem(chooser.BuiltInMenu(), caption);
        QVERIFY(item);
        // The action's object name is the key behind a "mnu" prefix, for example mnuKICK3, while
        // the signal carries the key alone.
        QCOMPARE(item->objectName(), "mnu" + key);
        item->trigger();
        chooser.BuiltInMenu()->close();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<int16_t>(), int16_t(4));
        QCOMPARE(spy[0][1].toString(), key);
        QCOMPARE(spy[0][2].toString(), caption);
        // The last argument tells a built-in instrument, true, from the import entry, which sends
        // false.
        QCOMPARE(spy[0][3].toBool(), true);
    }

    void importEntryAndLatestRequester() {
        SoundSelect chooser;
        QSignalSpy spy(&chooser, &SoundSelect::ClickSelect);
        chooser.PopMenus(3, nullptr, 0, 0, 3000);
        chooser.BuiltInMenu()->close();
        // The second call replaces the remembered strip, so the import reports 5 and not 3.
        // Closing the first menu without a choice emits nothing, hence the single signal below.
        chooser.PopMenus(5, nullptr, 0, 0, 3000);
        findItem(chooser.BuiltInMenu(), "Import WAV File ...")->trigger();
        chooser.BuiltInMenu()->close();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<int16_t>(), int16_t(5));
        QCOMPARE(spy[0][1].toString(), QString());
        QCOMPARE(spy[0][2].toString(), QString());
        QCOMPARE(spy[0][3].toBool(), false);
    }
};

QTEST_MAIN(SoundSelectTest)
#include "sound_select_test.moc"
