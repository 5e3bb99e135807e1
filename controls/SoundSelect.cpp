// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoundSelect.h"

#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>

#include "DrumKits.h"
#include "Twips.h"
#include "WaveResources.h"

namespace tabulon {

// Builds one menu tree up front and turns a pick in it into a signal that carries the strip number
// last stored by PopMenus. PopMenus therefore has to run before a pick, or the number of an
// earlier request (at first 0) goes out. The kit submenu is the part that changes: it is rebuilt
// from disk here and again on each opening. The check marks keep no field of their own;
// MarkCurrent and MarkedKey find them through the object names given to the items here.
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
        // A submenu is started when the family differs from that of the instrument before, so the
        // list must keep each family's instruments together. A family that came back later would
        // get a second submenu.
        if (!family || family->title() != familyCaption) family = mnuBuiltIn_->addMenu(familyCaption);
        QAction* item = family->addAction(QString::fromUtf8(instrument.caption.data(), qsizetype(instrument.caption.size())));
        const QString key = QString::fromUtf8(instrument.key.data(), qsizetype(instrument.key.size()));
        // MarkedKey cuts these three letters off again to recover the key, so the prefix must stay
        // three characters long.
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
    // popup() places the top left corner, so the menu's width is taken off: a right edge at 500
    // with a menu 120 wide puts the left edge at 380.
    mnuBuiltIn_->popup(QPoint(topRight.x() - mnuBuiltIn_->sizeHint().width(), topRight.y()));
}

void SoundSelect::MarkCurrent(const QString& key) {
    // The search goes down into the family submenus. Kit entries are not checkable and are passed
    // over, and the previous mark is cleared in the same pass.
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
    const std::string home = QDir::homePath().toStdString();
    const std::string data = qEnvironmentVariable("XDG_DATA_HOME").toStdString();
    const DrumKitList list = FindDrumKits(DrumKitRoots(home, data));
    for (const DrumKit& kit : list.kits) {
        const QString kitName = QString::fromStdString(kit.name);
        QMenu* menu = mnuKits_->addMenu(kitName);
        const QString license = QString::fromStdString(kit.license);
        for (const KitInstrument& instrument : kit.instruments) {
            const QString name = QString::fromStdString(instrument.name);
            QAction* item = menu->addAction(name);
            item->setObjectName("mnuKitInstrument");
            const QString path = QString::fromStdString(instrument.samplePath);
            const QString caption = kitName + " - " + name;
            // The texts are captured by value because the kit list is gone when the entry is
            // chosen; the strip number is read only at that moment.
            connect(item, &QAction::triggered, this,
                    [this, path, caption, license] { emit KitSelect(RequestingTrack_, path, caption, license); });
        }
    }
    for (const std::string& error : list.errors) {
        QAction* item = mnuKits_->addAction(QString::fromStdString(error));
        item->setObjectName("mnuDamagedKit");
        item->setEnabled(false);
    }
    // Damaged kits count as entries too, so this line appears only when neither a kit nor an error
    // was found.
    if (mnuKits_->isEmpty()) mnuKits_->addAction("(no drum kits installed)")->setEnabled(false);
}

void SoundSelect::resizeEvent(QResizeEvent*) { Command1_->setGeometry(0, 0, width(), height()); }

}  // namespace tabulon
