// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's position notices and the window they go to: a notice from the engine's
// thread never reaches a window after it has cleared itself (it may be destroyed right
// after), and a notice on the window's own thread may stop the loop, which clears or
// changes the target, without waiting on itself.
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "PositionTarget.h"

using namespace tabulon;

namespace {

struct Listener : PositionListener {
    std::atomic<bool> gone{false};
    std::atomic<int> notices{0};
    std::atomic<int> lateNotices{0};
    void relayPosition(int32_t, int32_t) override {
        if (gone) ++lateNotices;
        // A notice takes a moment, as the window's queuing does.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        if (gone) ++lateNotices;
        ++notices;
    }
};

}  // namespace

class PositionTargetTest : public QObject {
    Q_OBJECT
private slots:
    void noNoticeFromAnotherThreadAfterClear() {
        PositionTarget target;
        std::atomic<bool> running{true};
        std::thread engine([&] {
            while (running) target.Deliver(1, 2);
        });
        int late = 0, reached = 0;
        for (int window = 0; window < 200; ++window) {
            auto listener = std::make_unique<Listener>();
            target.Set(listener.get());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            target.Clear(listener.get());
            listener->gone = true;  // from here on the window may be destroyed
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            late += listener->lateNotices;
            reached += listener->notices > 0;
        }
        running = false;
        engine.join();
        QCOMPARE(late, 0);
        QVERIFY(reached > 0);
    }

    void noticeOnTheWindowsThreadMayChangeTheTarget() {
        PositionTarget target;
        struct Stopping : PositionListener {
            PositionTarget* target = nullptr;
            int notices = 0;
            void relayPosition(int32_t, int32_t) override {
                ++notices;
                target->Clear(this);
            }
        } listener;
        listener.target = &target;
        target.Set(&listener);
        target.Deliver(999999, 1);
        target.Deliver(1, 2);
        QCOMPARE(listener.notices, 1);

        // Clearing another window leaves the target as it is.
        Listener other;
        target.Set(&other);
        target.Clear(&listener);
        target.Deliver(1, 2);
        QCOMPARE(other.notices.load(), 1);
    }
};

QTEST_MAIN(PositionTargetTest)
#include "position_target_test.moc"
