// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Shape..." in a layer's instrument menu, driven as a user would: the dialog opens for the
// layer, each slider let go is heard in the loop at once (stopped, re-mixed, restarted) and
// gives the loop a layer shaped from the start would give, Reset goes back to the sound as
// loaded, Cancel restores the loop and the saved flag exactly, OK keeps the shape.
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "HostDouble.h"
#include "LayerPanel.h"
#include "ShapeCommand.h"
#include "ShapeDialog.h"
#include "Slider.h"
#include "TrackController.h"
#include "clsTrack.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

std::vector<int32_t> masterLoop() {
    std::vector<int32_t> values(size_t(copy_master_buffer(nullptr, 0)));
    copy_master_buffer(values.data(), int32_t(values.size()));
    return values;
}

QAction* findItem(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->menu())
            if (QAction* found = findItem(action->menu(), text)) return found;
        if (action->text() == text) return action;
    }
    return nullptr;
}

// A slider let go at a fraction of its width (0: left end, 1: right end).
void dragTo(Slider* slider, double fraction) {
    const QPoint at(int(fraction * (slider->width() - 1)), slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
}

// The loop of one kick layer with these notes and this shape, built from nothing.
std::vector<int32_t> kickLoop(const SoundShape& shape) {
    clsSongStructure song;
    song.SetStructure(2, 4, 4, 120);
    clsTrack layer;
    layer.setSongStructure(&song);
    layer.setShape(shape);
    layer.LoadTrackWave("KICK3", true);
    layer.AddNoteByPos(1, 1, 1, 0.9f, -0.4f, 1.0f, true, false, true, false, 0);
    return masterLoop();
}

struct Fixture {
    Fixture() {
        LayerPanelControls controls;
        controls.picTrackBed = host.picTrackBed;
        controls.scrTracks = host.scrTracks;
        controls.SoundSelect1 = host.SoundSelect1;
        controls.cmdMuteAll = host.cmdMuteAll;
        controls.cmdAllOn = host.cmdAllOn;
        controls.cmdAddRandomNote = host.cmdAddRandomNote;
        controls.picTrackHeader = host.picTrackHeader;
        panel = std::make_unique<LayerPanel>(host, controls);
        host.panel = panel.get();
        host.tips = false;
    }

    // Opens the strip's instrument menu; the "Shape..." item in it.
    QAction* shapeItem(TrackController& strip) {
        QTest::mouseClick(strip.cmdSelect(), Qt::LeftButton);
        QMenu* menu = host.SoundSelect1->BuiltInMenu();
        return menu->isVisible() ? findItem(menu, "&Shape...") : nullptr;
    }

    TrackController& addKick() {
        TrackController& strip = *panel->TC(panel->TCUpperBound());
        QTest::mouseClick(strip.cmdSelect(), Qt::LeftButton);
        QMenu* menu = host.SoundSelect1->BuiltInMenu();
        findItem(menu, "Kick Drum 2")->trigger();
        menu->close();
        strip.Track().AddNoteByPos(1, 1, 1, 0.9f, -0.4f, 1.0f, true, false, true, false, 0);
        return strip;
    }

    ShapeDialog* openShape(TrackController& strip) {
        QAction* item = shapeItem(strip);
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        host.SoundSelect1->BuiltInMenu()->close();
        return panel->Shaping().Dialog();
    }

    HostDouble host;
    std::unique_ptr<LayerPanel> panel;
};

}  // namespace

class LayerShapeTest : public QObject {
    Q_OBJECT
private slots:
    void shapeItemOpensTheLayersDialog() {
        Fixture f;
        TrackController& kick = f.addKick();
        QAction* onEmpty = f.shapeItem(*f.panel->TC(f.panel->TCUpperBound()));
        QVERIFY(onEmpty);
        QVERIFY2(!onEmpty->isEnabled(), "no layer to shape on the {new layer} strip");
        f.host.SoundSelect1->BuiltInMenu()->close();

        ShapeDialog* dialog = f.openShape(kick);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString("Shape Layer 1"));
        QCOMPARE(dialog->Shape(), SoundShape{});
        QCOMPARE(dialog->sldLength()->Min(), 5);
        QVERIFY(!kick.lblShaped()->isVisibleTo(&kick));
        dialog->cmdCancel()->click();
        QVERIFY(!f.panel->Shaping().Dialog());
    }

    void slidersAreHeardAtOnceAndCancelRestoresTheLoop() {
        Fixture f;
        TrackController& kick = f.addKick();
        const std::vector<int32_t> before = masterLoop();
        f.host.saved = true;
        ShapeDialog* dialog = f.openShape(kick);
        QVERIFY(dialog);
        f.host.StartMaster(1, 1, 1);
        f.host.takeLog();

        dragTo(dialog->sldDistortion(), 0.5);
        dragTo(dialog->sldLength(), 0.3);
        const SoundShape shape = dialog->Shape();
        QVERIFY(shape.Distortion > 0 && shape.Length < 100);
        QCOMPARE(kick.Track().Shape(), shape);
        QCOMPARE(f.host.takeLog(), (QStringList{"StopAll", "StartMaster(1,1,1)", "StopAll", "StartMaster(1,1,1)"}));
        QVERIFY(f.host.playing);
        QVERIFY(f.host.ReverbMonitor().MasterChanged() || f.host.reverbRebuilds > 0);
        QVERIFY(kick.lblShaped()->isVisibleTo(&kick));
        QVERIFY(kick.lblShaped()->toolTip().contains("distortion " + QString::number(shape.Distortion)));
        const std::vector<int32_t> shaped = masterLoop();

        dialog->cmdCancel()->click();
        QCOMPARE(kick.Track().Shape(), SoundShape{});
        QVERIFY(masterLoop() == before);
        QVERIFY(f.host.saved);
        QVERIFY(f.host.playing);
        QVERIFY(!kick.lblShaped()->isVisibleTo(&kick));

        f.panel->RemoveAllLayers(true);
        QVERIFY(kickLoop(shape) == shaped);
    }

    void resetAndOkKeepTheShapeAsOneChange() {
        Fixture f;
        TrackController& kick = f.addKick();
        const std::vector<int32_t> before = masterLoop();
        QSignalSpy shaped(&f.panel->Shaping(), &ShapeCommand::Shaped);

        ShapeDialog* dialog = f.openShape(kick);
        dragTo(dialog->sldChorus(), 1.0);
        dragTo(dialog->sldNoiseReduction(), 0.6);
        QVERIFY(masterLoop() != before);
        dialog->cmdReset()->click();
        QCOMPARE(dialog->Shape(), SoundShape{});
        QVERIFY(masterLoop() == before);
        dragTo(dialog->sldChorus(), 1.0);
        dialog->cmdOK()->click();

        const SoundShape kept{100, 0, 100, 0};
        QCOMPARE(kick.Track().Shape(), kept);
        QVERIFY(!f.host.saved);
        QCOMPARE(shaped.size(), 1);
        QCOMPARE(shaped[0][1].value<SoundShape>(), SoundShape{});
        QCOMPARE(shaped[0][2].value<SoundShape>(), kept);
        QVERIFY(kick.lblShaped()->isVisibleTo(&kick));

        // The dialog opens again on the layer's values; the play button previews the
        // shaped sound with the loop stopped.
        dialog = f.openShape(kick);
        QCOMPARE(dialog->Shape(), kept);
        f.host.StartMaster(1, 1, 1);
        dialog->cmdPlay()->click();
        QVERIFY(!f.host.playing);
        dialog->cmdOK()->click();
        QCOMPARE(shaped.size(), 1);  // nothing changed the second time
    }

    // A layer read from a document shows its mark as the strip takes it over.
    void layerReadShapedShowsTheMark() {
        for (const SoundShape& shape : {SoundShape{}, SoundShape{100, 0, 0, 30}}) {
            TrackController strip;
            OpenedLayer layer{std::make_unique<clsTrack>(), StripSettings{50, 0, false, "Kick"}};
            layer.Track->setShape(shape);
            layer.Track->LoadTrackWave("KICK3", true);
            strip.OpenObject_ret_AudioIncluded(std::move(layer));
            QCOMPARE(strip.lblShaped()->isVisibleTo(&strip), !shape.IsPlain());
        }
    }
};

QTEST_MAIN(LayerShapeTest)
#include "layer_shape_test.moc"
