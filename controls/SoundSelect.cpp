// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoundSelect.h"

#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>

#include "DrumKits.h"
#include "SoundFontKit.h"
#include "Twips.h"
#include "WaveResources.h"

namespace tabulon {

SoundSelect::SoundSelect(QWidget* parent) : QWidget(parent) {
    Command1_ = new QToolButton(this);
    Command1_->setToolTip("Choose Instrument");
    QFont font("Arial");
    font.setPointSizeF(8.25);
    font.setBold(true);
    Command1_->setFont(font);

    mnuBuiltIn_ = new QMenu("&BuiltIn", this);
    mnuBuiltIn_->setObjectName("mnuBuiltIn");
    QMenu* family = nullptr;
    for (const Instrument& instrument : builtinInstruments()) {
        const QString familyCaption = QString::fromUtf8(instrument.family.data(), qsizetype(instrument.family.size()));
        if (!family || family->title() != familyCaption) family = mnuBuiltIn_->addMenu(familyCaption);
        QAction* item = family->addAction(QString::fromUtf8(instrument.caption.data(), qsizetype(instrument.caption.size())));
        const QString key = QString::fromUtf8(instrument.key.data(), qsizetype(instrument.key.size()));
        item->setObjectName("mnu" + key);
        item->setCheckable(true);
        // The caption is read from the item when it is chosen, as the menu shows it then.
        connect(item, &QAction::triggered, this,
                [this, item, key] { emit ClickSelect(RequestingTrack_, key, item->text(), true); });
    }
    mnuKits_ = mnuBuiltIn_->addMenu("&Kits");
    mnuKits_->setObjectName("mnuKits");
    connect(mnuKits_, &QMenu::aboutToShow, this, &SoundSelect::RefreshKits);
    RefreshKits();
    mnuBuiltIn_->addSeparator();
    QAction* mnuWAV = mnuBuiltIn_->addAction("Import WAV File ...");
    mnuWAV->setObjectName("mnuWAV");
    connect(mnuWAV, &QAction::triggered, this, [this] { emit ClickSelect(RequestingTrack_, QString(), QString(), false); });
    mnuBuiltIn_->addSeparator();
    mnuShape_ = mnuBuiltIn_->addAction("&Shape...");
    mnuShape_->setObjectName("mnuShape");
    mnuShape_->setToolTip("Shorten, dirty, thicken or darken the layer's sound");
    connect(mnuShape_, &QAction::triggered, this, [this] { emit ShapeClick(RequestingTrack_); });
}

void SoundSelect::PopMenus(int16_t RequestingTrack, QWidget* Form1, float, float PopupTop, float PopupRight) {
    RequestingTrack_ = RequestingTrack;
    QPoint topRight(px(PopupRight), px(PopupTop));
    if (Form1) topRight = Form1->mapToGlobal(topRight);
    mnuBuiltIn_->popup(QPoint(topRight.x() - mnuBuiltIn_->sizeHint().width(), topRight.y()));
}

void SoundSelect::MarkCurrent(const QString& key) {
    for (QAction* item : mnuBuiltIn_->findChildren<QAction*>())
        if (item->isCheckable()) item->setChecked(item->objectName() == "mnu" + key);
}

QString SoundSelect::MarkedKey() const {
    for (QAction* item : mnuBuiltIn_->findChildren<QAction*>())
        if (item->isCheckable() && item->isChecked()) return item->objectName().mid(3);
    return QString();
}

void SoundSelect::RefreshKits() {
    mnuKits_->clear();
    QAction* load = mnuKits_->addAction("&Load Kit...");
    load->setObjectName("mnuLoadKit");
    load->setToolTip("One layer per instrument of a drum kit (drumkit.xml) or a SoundFont (.sf2)");
    connect(load, &QAction::triggered, this, [this] { emit LoadKit(QString()); });
    mnuKits_->addSeparator();
    const std::string home = QDir::homePath().toStdString();
    const std::string data = qEnvironmentVariable("XDG_DATA_HOME").toStdString();
    std::vector<std::string> roots = DrumKitRoots(home, data);
    for (const std::string& root : SoundFontRoots(home, data)) roots.push_back(root);
    const DrumKitList list = FindDrumKits(roots);
    for (const DrumKit& kit : list.kits) {
        const QString kitName = QString::fromStdString(kit.name);
        QMenu* menu = mnuKits_->addMenu(kitName);
        menu->setObjectName("mnuKit");
        const QString license = QString::fromStdString(kit.license);
        // The file the kit was read from, read again when the whole kit is loaded.
        const bool soundFont = !kit.instruments.empty() && kit.instruments.front().soundFontKey >= 0;
        const QString kitFile = soundFont ? QString::fromStdString(kit.instruments.front().samplePath)
                                          : QDir(QString::fromStdString(kit.folder)).filePath("drumkit.xml");
        QAction* whole = menu->addAction(QString("Whole Kit (%1 layers)").arg(kit.instruments.size()));
        whole->setObjectName("mnuWholeKit");
        connect(whole, &QAction::triggered, this, [this, kitFile] { emit LoadKit(kitFile); });
        menu->addSeparator();
        for (const KitInstrument& instrument : kit.instruments) {
            const QString name = QString::fromStdString(instrument.name);
            QAction* item = menu->addAction(name);
            item->setObjectName("mnuKitInstrument");
            const QString caption = kitName + " - " + name;
            connect(item, &QAction::triggered, this, [this, instrument, caption, license] {
                emit KitSelect(RequestingTrack_, instrument, caption, license);
            });
        }
    }
    for (const std::string& error : list.errors) {
        QAction* item = mnuKits_->addAction(QString::fromStdString(error));
        item->setObjectName("mnuDamagedKit");
        item->setEnabled(false);
    }
    if (list.kits.empty() && list.errors.empty()) mnuKits_->addAction("(no drum kits installed)")->setEnabled(false);
}

void SoundSelect::resizeEvent(QResizeEvent*) { Command1_->setGeometry(0, 0, width(), height()); }

}  // namespace tabulon
