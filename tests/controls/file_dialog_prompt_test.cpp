// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The platform's file dialogs as every command gets them: the starting folder, the
// extension added to a name typed without one (with the overwrite question for the full
// name), and icons that never read a file. The dialogs run for real and are answered by
// typing into them.
#include <sys/inotify.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "FileDialogPrompt.h"
#include "NameOnlyIconProvider.h"

using namespace tabulon;

namespace {

void touch(const QString& path, const QByteArray& bytes = "%PDF-1.4\n") {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs work on the dialog the prompt shows, once it is up; a dialog still open after it
// (a check in work failed, or work left it open) is cancelled.
void whenDialogShows(const std::function<void(QFileDialog*)>& work) {
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        work(dialog);
        if (dialog->isVisible()) dialog->reject();
    });
}

// The dialog's own accept, as the Save or Open button runs it.
void acceptTyped(QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection); }

void typeName(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    edit->clear();
    QTest::keyClicks(edit, name);
}

// Files of one folder opened by anyone since the watch began (the folder itself aside).
class OpenWatch {
public:
    explicit OpenWatch(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    QStringList opened() {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && !(event->mask & IN_ISDIR)) names << QString::fromLocal8Bit(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd_;
};

}  // namespace

class FileDialogPromptTest : public QObject {
    Q_OBJECT
private slots:
    void startingFolder_data() {
        QTest::addColumn<bool>("requestedExists");
        QTest::addColumn<bool>("musicExists");
        QTest::addColumn<QString>("expected");
        QTest::newRow("remembered folder") << true << true << "requested";
        QTest::newRow("nothing remembered, Music") << false << true << "music";
        QTest::newRow("nothing remembered, no Music") << false << false << "home";
    }
    void startingFolder() {
        QFETCH(bool, requestedExists);
        QFETCH(bool, musicExists);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString requested = root.filePath("requested");
        const QString music = root.filePath("music");
        const QString home = root.filePath("home");
        QDir().mkpath(home);
        if (requestedExists) QDir().mkpath(requested);
        if (musicExists) QDir().mkpath(music);
        QCOMPARE(StartingFolder(requested, music, home), root.filePath(expected));
        // A caller with no folder of its own gets the same default.
        if (!requestedExists) QCOMPARE(StartingFolder(QString(), music, home), root.filePath(expected));
    }

    void defaultSuffix_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("rhythm") << "Tabulon File (*.tbn)" << "tbn";
        QTest::newRow("recording") << "CD-quality WAV File 352.8K (*.wav)" << "wav";
        QTest::newRow("MIDI") << "Standard MIDI File (*.mid)" << "mid";
        QTest::newRow("several patterns") << "Sound Files (*.wav *.aif)" << "wav";
        QTest::newRow("bare pattern") << "*.tbn" << "tbn";
        QTest::newRow("any file") << "All Files (*)" << "";
    }
    void defaultSuffix() {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QCOMPARE(DefaultSuffixFor(filter), suffix);
    }

    // A name typed without an extension is saved with the chosen type's; one typed with an
    // extension keeps it.
    void saveAddsTheExtension_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("rhythm") << "Tabulon File (*.tbn)" << 1 << "groove1" << "groove1.tbn";
        QTest::newRow("low-quality recording") << "CD (*.wav);;Low (*.wav)" << 2 << "take" << "take.wav";
        QTest::newRow("MIDI") << "Standard MIDI File (*.mid)" << 1 << "song" << "song.mid";
        QTest::newRow("own extension") << "Tabulon File (*.tbn)" << 1 << "groove.old" << "groove.old";
    }
    void saveAddsTheExtension() {
        QFETCH(QString, filter);
        QFETCH(int, filterIndex);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir folder;
        QtFileDialogPrompt prompt(nullptr);
        whenDialogShows([&](QFileDialog* dialog) {
            typeName(dialog, typed);
            acceptTyped(dialog);
        });
        const FileDialogAnswer answer = prompt.GetSaveFile({"Save", filter, folder.path(), "untitled", filterIndex});
        QVERIFY(answer.accepted);
        QCOMPARE(answer.path, QDir::toNativeSeparators(folder.filePath(saved)));
        QCOMPARE(answer.filterIndex, filterIndex);
    }

    // Typing "groove1" where groove1.tbn exists asks before replacing groove1.tbn; No keeps
    // the dialog open.
    void overwriteQuestionNamesTheFullName() {
        QTemporaryDir folder;
        touch(folder.filePath("groove1.tbn"));
        QtFileDialogPrompt prompt(nullptr);
        QString question;
        bool stillOpen = false;
        whenDialogShows([&](QFileDialog* dialog) {
            typeName(dialog, "groove1");
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                question = box->text();
                box->button(QMessageBox::No)->click();
            });
            acceptTyped(dialog);
            stillOpen = dialog->isVisible();
        });
        const FileDialogAnswer answer =
            prompt.GetSaveFile({"Save", "Tabulon File (*.tbn)", folder.path(), "untitled", 1});
        QVERIFY(question.contains("groove1.tbn"));
        QVERIFY(stillOpen);
        QVERIFY(!answer.accepted);
    }

    // The provider answers for a file whose type only its contents would tell without
    // opening it.
    void iconProviderNeverOpensAFile() {
        QTemporaryDir folder;
        const QString file = folder.filePath("notes");
        touch(file);
        OpenWatch watch(folder.path());
        QVERIFY(watch.ok());
        NameOnlyIconProvider provider;
        const QFileInfo info(file);
        provider.icon(info);
        QCOMPARE(provider.type(info), QString("File"));
        QCOMPARE(provider.type(QFileInfo(folder.path())), QString("Folder"));
        QVERIFY(provider.type(QFileInfo(folder.filePath("beat.wav"))) != QString("File"));  // by its name
        QCOMPARE(watch.opened(), QStringList());
    }

    // Open and save dialogs alike list a folder without reading its files, and start in the
    // default folder when the caller has none.
    void dialogsListWithoutReading_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void dialogsListWithoutReading() {
        QFETCH(bool, save);
        QTemporaryDir folder;
        touch(folder.filePath("notes"));
        OpenWatch watch(folder.path());
        QVERIFY(watch.ok());
        QtFileDialogPrompt prompt(nullptr);
        QString listedType;
        QString defaultFolder;
        whenDialogShows([&](QFileDialog* dialog) {
            auto* model = dialog->findChild<QFileSystemModel*>();
            QVERIFY(model != nullptr);
            QDeadlineTimer bound(20000);
            while (listedType.isEmpty() && !bound.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                const QModelIndex index = model->index(folder.filePath("notes"));
                if (index.isValid()) listedType = model->type(index);
            }
            QVERIFY(dynamic_cast<NameOnlyIconProvider*>(dialog->iconProvider()) != nullptr);
            dialog->reject();
        });
        const FileDialogRequest request{"Files", "All Files (*)", folder.path(), QString(), 1};
        const FileDialogAnswer answer = save ? prompt.GetSaveFile(request) : prompt.GetOpenFile(request);
        QVERIFY(!answer.accepted);
        QCOMPARE(listedType, QString("File"));
        QCOMPARE(watch.opened(), QStringList());

        whenDialogShows([&](QFileDialog* dialog) {
            defaultFolder = dialog->directory().absolutePath();
            dialog->reject();
        });
        const FileDialogRequest none{"Files", "All Files (*)", QString(), QString(), 1};
        save ? prompt.GetSaveFile(none) : prompt.GetOpenFile(none);
        QCOMPARE(defaultFolder, QDir(StartingFolder(QString())).absolutePath());
    }
};

QTEST_MAIN(FileDialogPromptTest)
#include "file_dialog_prompt_test.moc"
