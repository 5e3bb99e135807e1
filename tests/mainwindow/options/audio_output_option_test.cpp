// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Options > "Audio Output": the sound card by default, JACK when chosen (remembered, or for
// one run through MIXCORE_AUDIO=jack), and the three JACK settings, each remembered on its
// own and offered only with JACK.
#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <vector>

#include "AudioOutputOption.h"

using namespace tabulon;

namespace {

QString stored(const char* key) { return QSettings("Tabulonia", "Tabulonia").value(key).toString(); }

}  // namespace

class AudioOutputOptionTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QSettings("Tabulonia", "Tabulonia").clear();
        qputenv("MIXCORE_AUDIO", "virtual");
    }

    void defaultsToTheSoundCardWithTheJackItemsOff() {
        QMenu menu;
        AudioOutputOption option(nullptr);
        option.addMenu(menu, nullptr);
        QCOMPARE(option.Settings(), AudioOutputSettings{});
        QVERIFY(!option.Settings().jack && option.Settings().followTransport && option.Settings().connectAutomatically);
        QVERIFY(option.soundCardItem()->isChecked() && !option.jackItem()->isChecked());
        for (QAction* item : {option.followItem(), option.keepLoopingItem(), option.connectItem()})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    }

    // Each item the user chooses changes its own setting alone, is remembered, reaches the
    // owner with the settings before it, and a fresh start reads it back.
    void everyChoiceIsRememberedOnItsOwn() {
        struct Case {
            const char* name;
            QAction* (AudioOutputOption::*item)() const;
            bool AudioOutputSettings::*field;
            const char* key;
            const char* text;
        };
        const std::vector<Case> cases{
            {"jack", &AudioOutputOption::jackItem, &AudioOutputSettings::jack, AudioOutputOption::kOutputKey, "JACK"},
            {"follow", &AudioOutputOption::followItem, &AudioOutputSettings::followTransport,
             AudioOutputOption::kFollowKey, "False"},
            {"keep", &AudioOutputOption::keepLoopingItem, &AudioOutputSettings::keepLoopingWhenStopped,
             AudioOutputOption::kKeepLoopingKey, "True"},
            {"connect", &AudioOutputOption::connectItem, &AudioOutputSettings::connectAutomatically,
             AudioOutputOption::kConnectKey, "False"},
        };
        for (const Case& c : cases) {
            QSettings("Tabulonia", "Tabulonia").clear();
            QSettings("Tabulonia", "Tabulonia").setValue(AudioOutputOption::kOutputKey, "JACK");
            std::vector<AudioOutputSettings> befores;
            QMenu menu;
            AudioOutputOption option([&](const AudioOutputSettings& before) { befores.push_back(before); });
            option.addMenu(menu, nullptr);
            QAction* item = (option.*c.item)();
            if (c.field == &AudioOutputSettings::jack) option.soundCardItem()->trigger();  // from the card
            const AudioOutputSettings from = option.Settings();
            item->trigger();
            AudioOutputSettings expected = from;
            expected.*c.field = !(from.*c.field);
            QVERIFY2(option.Settings() == expected, c.name);
            QVERIFY2(!befores.empty() && befores.back() == from, c.name);
            QCOMPARE(stored(c.key), QString::fromUtf8(c.text));
            QVERIFY2(AudioOutputOption::read() == expected, c.name);
            QVERIFY2(option.followItem()->isEnabled(), c.name);
        }
    }

    void soundCardDisablesTheJackItems() {
        QSettings("Tabulonia", "Tabulonia").setValue(AudioOutputOption::kOutputKey, "JACK");
        QMenu menu;
        AudioOutputOption option(nullptr);
        option.addMenu(menu, nullptr);
        QVERIFY(option.connectItem()->isEnabled());
        option.soundCardItem()->trigger();
        QCOMPARE(stored(AudioOutputOption::kOutputKey), QStringLiteral("SoundCard"));
        QVERIFY(!option.connectItem()->isEnabled() && option.soundCardItem()->isChecked());
    }

    // A headless rig or a test chooses JACK for one run; the remembered choice stays.
    void environmentChoosesJackWithoutRememberingIt() {
        qputenv("MIXCORE_AUDIO", "jack");
        AudioOutputOption option(nullptr);
        QVERIFY(option.Settings().jack);
        QVERIFY(stored(AudioOutputOption::kOutputKey).isEmpty());
        qputenv("MIXCORE_AUDIO", "virtual");
        QVERIFY(!AudioOutputOption::read().jack);
    }
};

QTEST_MAIN(AudioOutputOptionTest)
#include "audio_output_option_test.moc"
