// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SeamlessLoopOption.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "MenuPlacement.h"
#include "TrackController.h"
#include "WindowHost.h"
#include "clsSongStructure.h"
#include "clsTrack.h"
#include "mixcore.h"

namespace tabulon {

namespace {

// Holds the loop mode in three places that must agree: on_, the engine and the stored setting. The
// constructor sets the engine directly, while a later switch goes from the menu item through
// setOn() to remix(), which rebuilds the mix around the change of mode.
QSettings programSettings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

}  // namespace

SeamlessLoopOption::SeamlessLoopOption(WindowHost& host) : host_(host) {
    on_ = programSettings().value(kSettingsKey, "True").toString() != QStringLiteral("False");
    set_seamless_loop(on_ ? 1 : 0);
}

void SeamlessLoopOption::setOn(bool on) {
    // Setting the mode it already has only stores it again.
    if (on != on_) {
        host_.ChangeLoop([&] { remix(on); }, true, false);
        on_ = on;
    }
    QSettings settings = programSettings();
    settings.setValue(kSettingsKey, on ? "True" : "False");
    settings.sync();
}

void SeamlessLoopOption::remix(bool on) {
    host_.DisableForm();
    clsSongStructure& song = host_.Song();
    const bool clicks = song.MetronomeOn();
    song.setMetronomeOn(false);
    LayerAccess& layers = host_.Layers();
    // Everything is taken out while the engine is still in the mode it was mixed with: under the
    // other one, sound wrapped past the loop's end would not cancel and would stay behind in the
    // mix.
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) layers.Strip(layer).Track().RepasteApplied(true);
    set_seamless_loop(on ? 1 : 0);
    for (int layer = 1; layer <= layers.LayerCount(); ++layer) layers.Strip(layer).Track().RepasteApplied(false);
    song.setMetronomeOn(clicks);
    host_.EnableForm();
}

QAction* SeamlessLoopOption::addMenuItem(QMenu& menu, QAction* anchor) {
    return addOptionItem(menu, anchor, kMenuCaption, "mnuSeamlessLoop", on_,
                         QStringLiteral("Sound past the loop's end is heard at its start, without a cut or a fade"),
                         [this](bool checked) { setOn(checked); });
}

}  // namespace tabulon
