// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Load Kit..." on the program's own window: a drum kit of our own making (a FLAC kick and a
// ride too long to import whole) and a tiny SoundFont each become one layer per instrument,
// asked first when the rhythm has layers, told once of what was cut, undone and redone as
// one step; a damaged kit file is one message and changes nothing.
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <sndfile.h>

#include <filesystem>
#include <fstream>

#include "FileCommands.h"
#include "LayerPanel.h"
#include "SoundFixtures.h"
#include "SoundSelect.h"
#include "TempFolder.h"
#include "TinySoundFont.h"
#include "TrackController.h"
#include "UndoHistory.h"
#include "WaveImages.h"
#include "WindowFixture.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

QAction* findItem(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->menu())
            if (QAction* found = findItem(action->menu(), text)) return found;
        if (action->text() == text) return action;
    }
    return nullptr;
}

}  // namespace

class WindowLoadKitTest : public QObject {
    Q_OBJECT

    struct KitWindow {
        WindowUnderTest w;
        TempFolder folder;
        LayerPanel& panel;
        KitWindow() : panel(dynamic_cast<LayerPanel&>(w->Layers())) { w->show(); }

        QStringList names() {
            QStringList out;
            for (int layer = 1; layer <= panel.LayerCount(); ++layer) out << panel.Strip(layer).TrackName();
            return out;
        }
        QByteArray document() {
            const QString path = QString::fromStdString(folder / "snapshot.tbn");
            w->Files().SaveLoop(path);
            QFile file(path);
            QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            QFile::remove(path);
            return bytes;
        }
        // "Load Kit..." from the instrument menu of the empty strip, the dialog picking path.
        void loadKit(const std::string& path) {
            w.dialogs.willOpen(QString::fromStdString(path));
            QTest::mouseClick(panel.TC(panel.TCUpperBound())->cmdSelect(), Qt::LeftButton);
            SoundSelect& chooser = *w->SoundSelect1;
            QVERIFY(chooser.BuiltInMenu()->isVisible());
            emit chooser.KitsMenu()->aboutToShow();
            QAction* load = findItem(chooser.KitsMenu(), "&Load Kit...");
            QVERIFY(load);
            load->trigger();
            chooser.BuiltInMenu()->close();
        }
    };

private slots:
    void aKitBecomesLayersInOneStep() {
        KitWindow k;
        const std::filesystem::path kit = k.folder.path() / "tiny";
        writeText(kit / "drumkit.xml",
                  "<drumkit_info><name>Tiny</name><license>CC0</license><instrumentList>"
                  "<instrument><name>Kick</name><layer><filename>kick.flac</filename></layer></instrument>"
                  "<instrument><name>Ride</name><layer><filename>ride.wav</filename></layer></instrument>"
                  "</instrumentList></drumkit_info>");
        writeSineFile((kit / "kick.flac").string(), {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 4800, 60.0});
        writeSineFile((kit / "ride.wav").string(), {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 6 * 44100, 3000.0});
        k.panel.SoundSelect1_ClickSelect(int16_t(k.panel.TCUpperBound()), "KICK1", "KICK1", true);
        QCOMPARE(k.panel.LayerCount(), 1);
        const QByteArray before = k.document();
        const int steps = k.w->History().Stack().count();

        // With a layer there the user is asked first; No leaves everything as it was.
        k.w.messages.answer = MessageAnswer::No;
        k.loadKit((kit / "drumkit.xml").string());
        QCOMPARE(k.w.messages.buttons, std::vector<MessageButtons>{MessageButtons::YesNoCancel});
        QCOMPARE(k.panel.LayerCount(), 1);

        k.w.messages.answer = MessageAnswer::Yes;
        k.loadKit((kit / "drumkit.xml").string());
        QCOMPARE(k.names().mid(1), (QStringList{"Tiny - Kick", "Tiny - Ride"}));
        QCOMPARE(k.panel.Strip(3).NameToolTip(),
                 QString::fromStdString((kit / "ride.wav").string()) + " [imported WAV file]\nLicence: CC0");
        QCOMPARE(k.panel.Strip(3).ImportedImage()->size(), size_t(44 + kImportMaxDataBytes));
        // The question, then one message for the cut ride.
        QCOMPARE(k.w.messages.texts.size(), size_t(3));
        QVERIFY(k.w.messages.texts[2].find("1 sound was longer") != std::string::npos);
        QCOMPARE(k.w->History().Stack().count(), steps + 1);
        QCOMPARE(k.w->History().Stack().undoText(), QString("Load Kit Tiny"));
        const QByteArray after = k.document();

        k.w->mnuUndo->trigger();
        QCOMPARE(k.panel.LayerCount(), 1);
        QCOMPARE(k.document(), before);
        k.w->mnuRedo->trigger();
        QCOMPARE(k.names().mid(1), (QStringList{"Tiny - Kick", "Tiny - Ride"}));
        QCOMPARE(k.document(), after);

        // A SoundFont's drum keys, rendered: the looped snare is cut, and told once.
        const std::string font = k.folder / "tiny.sf2";
        writeBytes(font, tinySoundFont("Tiny Font"));
        k.loadKit(font);
        QCOMPARE(k.names().mid(3), (QStringList{"Tiny Font - Bass Drum 1", "Tiny Font - Acoustic Snare"}));
        QCOMPARE(k.w.messages.texts.size(), size_t(5));
        QCOMPARE(k.w->History().Stack().count(), steps + 2);
    }

    void aDamagedKitFileChangesNothing() {
        KitWindow k;
        const std::string cut = k.folder / "cut.sf2";
        const std::vector<uint8_t> font = tinySoundFont();
        writeBytes(cut, std::vector<uint8_t>(font.begin(), font.begin() + std::ptrdiff_t(font.size() / 2)));
        const std::string xml = (k.folder.path() / "kit" / "drumkit.xml").string();
        writeText(xml, "<drumkit_info><name>Broken</name><instrumentList>");
        for (const std::string& path : {cut, xml, k.folder / "notes.txt"}) {
            const size_t shown = k.w.messages.texts.size();
            k.loadKit(path);
            QCOMPARE(k.w.messages.texts.size(), shown + 1);
            QCOMPARE(k.w.messages.buttons.back(), MessageButtons::OKWarning);
            QCOMPARE(k.w.messages.texts.back().find('\n'), std::string::npos);
        }
        QCOMPARE(k.panel.LayerCount(), 0);
        QCOMPARE(k.w->History().Stack().count(), 0);
    }
};

QTEST_MAIN(WindowLoadKitTest)
#include "window_load_kit_test.moc"
