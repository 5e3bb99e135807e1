// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteadyLevelOption.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <vector>

#include "LevelReference.h"
#include "MenuPlacement.h"
#include "SteadyLevel.h"
#include "TrackController.h"
#include "WindowHost.h"
#include "clsTrack.h"

namespace tabulon {

namespace {

QSettings programSettings() { return QSettings(QStringLiteral("Tabulonia"), QStringLiteral("Tabulonia")); }

}  // namespace

bool SteadyLevelOption::On() {
    return programSettings().value(kSettingsKey, "True").toString() != QStringLiteral("False");
}

void SteadyLevelOption::setOn(WindowHost& host, bool on) {
    // Writing the value the option already has does not interrupt the loop.
    const bool change = on != On();
    const bool wasPlaying = change && host.bMasterPlaying();
    if (change) host.StopAll();
    QSettings settings = programSettings();
    settings.setValue(kSettingsKey, on ? "True" : "False");
    settings.sync();
    // StartMaster reads the option again through apply, so the start has to follow the write.
    if (wasPlaying) host.StartMaster(1, 1, 1);
}

void SteadyLevelOption::apply(WindowHost& host) {
    if (!On()) {
        set_level_reference(0);
        return;
    }
    // Muted layers do not sound and so are left out; a mute changed later reaches the reference at
    // the next call.
    std::vector<const clsTrack*> heard;
    LayerAccess& layers = host.Layers();
    for (int layer = 1; layer <= layers.LayerCount(); ++layer)
        if (!layers.Strip(layer).Muted()) heard.push_back(&layers.Strip(layer).Track());
    set_level_reference(steadyLevelReference(heard));
}

QAction* SteadyLevelOption::addMenuItem(WindowHost& host, QMenu& menu, QAction* anchor) {
    return addOptionItem(menu, anchor, kMenuCaption, "mnuSteadyLevel", On(),
                         QStringLiteral("A note added or changed leaves the other notes at their level; a limiter "
                                        "holds the loud moments"),
                         [&host](bool checked) { setOn(host, checked); });
}

// Reads the limiter's cut as it stands at the call; StartMaster calls it after a successful start.
void SteadyLevelOption::showMeter(QLabel& meter) {
    const float cut = On() ? limiter_cut_db() : 0.0f;
    // The text has one decimal: 0.05 is the smallest cut that shows as 0.1, while 0.04 would read
    // as 0.0. Written with a negation so that a cut that is not a number hides the meter too.
    if (!(cut >= 0.05f)) {
        meter.hide();
        return;
    }
    meter.setText(QStringLiteral("Limiter -%1 dB").arg(double(cut), 0, 'f', 1));
    meter.setToolTip(QStringLiteral("The loop's loudest moment is held %1 dB down so that it does not clip")
                         .arg(double(cut), 0, 'f', 1));
    meter.show();
}

}  // namespace tabulon
