// Keys released anywhere in the window, and the blinking of the hint pointers.
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "LoopDisplay.h"
#include "TrackController.h"
#include "WindowFixture.h"

using namespace tabulon;
using namespace tabulon::testing;

namespace {

// A layers panel that counts the Delete key's requests.
class CountingLayers : public LayerAccess {
public:
    int LayerCount() const override { return 1; }
    TrackController& Strip(int) override { return strip; }
    int SelectedLayer() const override { return 1; }
    void SelectLayer(int) override {}
    bool AllLayersMuted() const override { return allMuted; }
    void RemoveAllLayers() override {}
    TrackController& AddLayer() override { return strip; }
    void RefreshLayer(int) override {}
    void DeleteSelectedLayer() override { ++deletes; }

    TrackController strip;
    bool allMuted = false;
    int deletes = 0;
};

}  // namespace

class WindowKeysTest : public QObject {
    Q_OBJECT
private slots:
    void deleteAsksTheLayersPanelUnlessEverythingIsMuted() {
        WindowUnderTest w;
        w->show();
        CountingLayers layers;
        w->setLayers(&layers);
        QTest::keyClick(w->picLayout, Qt::Key_Delete);
        QCOMPARE(layers.deletes, 1);
        layers.allMuted = true;
        QTest::keyClick(&w->PosDisplay1(), Qt::Key_Delete);
        QCOMPARE(layers.deletes, 1);
        w->setLayers(nullptr);
    }

    void otherKeysDoNothing() {
        WindowUnderTest w;
        w->show();
        CountingLayers layers;
        w->setLayers(&layers);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_A, Qt::Key_Left, Qt::Key_Backspace})
            QTest::keyClick(w->picLayout, key);
        QCOMPARE(layers.deletes, 0);
        QVERIFY(!w->bMasterPlaying());
        w->setLayers(nullptr);
    }

    void keysOfADisabledWindowAreIgnored() {
        WindowUnderTest w;
        w->show();
        w->DisableForm();
        QTest::keyClick(w->picLayout, Qt::Key_Space);
        w->EnableForm();
        QVERIFY(!w->bMasterPlaying());
    }

    // Every 900 ms the layer pointer flips; the review window's pointer takes the opposite.
    void pointersBlinkInAlternation() {
        WindowUnderTest w;
        QCOMPARE(w->Timer1->interval(), 900);
        QVERIFY(w->Timer1->isActive());
        QSignalSpy blinks(w.window.get(), &frmTabulon::pointersBlinked);
        QVERIFY(blinks.wait(3000));
        QVERIFY(blinks.wait(3000));
        QCOMPARE(blinks.size(), 2);
        QCOMPARE(blinks.at(0).at(0).toBool(), !blinks.at(1).at(0).toBool());
        QCOMPARE(w->LayerPointerVisible(), blinks.at(1).at(0).toBool());
    }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
