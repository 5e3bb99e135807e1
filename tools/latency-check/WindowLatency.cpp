// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Click to ear through the program's window on an X server (Xvfb), clicked through XTEST
// with xdotool; the time from the button's release to the first sample at the null sink's
// monitor is printed, one figure (ms) a line. The rhythm is one layer with a closed hi-hat on its
// first frame; proposals are single notes, so the loop has long silent stretches, and each
// click falls in one: the first sound after it is the hi-hat of the restarted loop.
//   window-latency play N   Play from stopped
//   window-latency add N    an add (the random-layer button, the one layer) while the loop
//                           plays and a proposal is under review
//   window-latency first    the first Play of a fresh process, a second after the window shows
// Exits 2 when a path fails (no sound, or a message about the device).
#include <QApplication>
#include <QSettings>
#include <QToolButton>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "MonitorRecorder.h"
#include "TrackController.h"
#include "WindowFixture.h"
#include "clsNoteInfo.h"
#include "clsSongStructure.h"
#include "frmTabulon.h"

using namespace latency;
using namespace tabulon;
using namespace tabulon::testing;
using namespace std::chrono_literals;

// Program start's warm-up of the sound output, as the program's main calls it, where the
// engine has one.
extern "C" __attribute__((weak)) int32_t sound_output_prepare(void);

namespace {

void pump(std::chrono::milliseconds span) {
    const auto until = Clock::now() + span;
    while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// Presses and releases the left button on the widget's middle through XTEST; returns the
// moment the release has been sent. Events are processed meanwhile, as the program would.
Clock::time_point click(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    std::atomic<bool> done{false};
    Clock::time_point released;
    std::thread clicker([&] {
        const std::string move = "xdotool mousemove --sync " + std::to_string(at.x()) + " " +
                                 std::to_string(at.y()) + " mousedown 1";
        if (std::system(move.c_str()) == 0) {
            std::this_thread::sleep_for(40ms);
            std::system("xdotool mouseup 1");
        }
        released = Clock::now();
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    clicker.join();
    return released;
}

int fail(WindowUnderTest& w, const char* what) {
    std::fprintf(stderr, "window-latency: %s (playing: %d)\n", what, int(w->bMasterPlaying()));
    for (const auto& text : w.messages.texts) std::fprintf(stderr, "  message: %s\n", text.c_str());
    w->StopAll();
    return 2;
}

// Milliseconds from the loop's start to each note of the layer.
std::vector<double> noteTimes(frmTabulon& w, clsTrack& track) {
    std::vector<double> times;
    for (const clsNoteInfo& note : track.NoteCopies())
        times.push_back(1000.0 * w.Song().GetAbsPos(note.RootBar(), note.Beat(), note.Tick()) / 44100.0);
    return times;
}

// Waits until the playing loop (started at start, loopMs long) is at least 350 ms past
// every note and 600 ms before the next.
void waitForSilence(const std::vector<double>& notes, Clock::time_point start, double loopMs) {
    for (;;) {
        const double into = std::fmod(ms_between(start, Clock::now()), loopMs);
        bool quiet = true;
        for (double note : notes) {
            const double since = std::fmod(into - note + 2 * loopMs, loopMs);
            const double until = loopMs - since;
            if (since < 350 || until < 600) quiet = false;
        }
        if (quiet) return;
        pump(5ms);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto began = Clock::now();
    if (sound_output_prepare) sound_output_prepare();
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    if (mode != "play" && mode != "add" && mode != "first") {
        std::fprintf(stderr, "usage: window-latency play|add|first [COUNT]\n");
        return 1;
    }
    qputenv("TABULON_SEED", "4242");
    QSettings("Tabulonia", "Tabulonia").setValue("Options/GuidedProposals", "False");
    MonitorRecorder recorder;
    if (!recorder.recording()) return 2;

    WindowUnderTest w;
    w->show();
    w->move(0, 0);
    if (!QTest::qWaitForWindowExposed(w.window.get())) return 2;
    w->Song().SetStructure(1, 4, 4, 60);
    TrackController& strip = w->Layers().AddLayer();
    strip.Track().LoadTrackWave("CHHAT1", true);
    strip.Track().AddNoteByPos(1, 1, 1, 1.0f, 0.0f, 1.0f, false, false, false, false, 0);
    strip.Track().setIsAdded(true);
    strip.setLoaded(true);
    w->setRandomNoteEnabled(true);
    if (!w->mnuNoReverb->isChecked()) w->mnuNoReverb->trigger();  // no tail between the notes
    if (!w->mnuNormalNotes->isChecked()) w->mnuNormalNotes->trigger();
    if (!w->mnuSingleNotes->isChecked()) w->mnuSingleNotes->trigger();
    const double loopMs = 60000.0 * w->Song().Bars() * w->Song().BeatsPerBar() / w->Song().Tempo();
    pump(1000ms);

    if (mode == "first") {
        std::this_thread::sleep_until(began + 1500ms);
        const auto t = click(w->cmdPlay);
        const auto heard = recorder.onset_after(t, std::chrono::milliseconds(int(loopMs) + 2000));
        if (!heard || !w->bMasterPlaying()) return fail(w, "the loop was never heard");
        if (ms_between(t, *heard) < 1500) std::printf("%.1f\n", ms_between(t, *heard));
        else std::fprintf(stderr, "window-latency: the start was not heard, only the loop's next turn\n");
        w->StopAll();
        return 0;
    }

    std::mt19937 random(11);
    if (mode == "play") {
        for (int i = 0; i <= count; ++i) {
            const auto t = click(w->cmdPlay);
            const auto heard = recorder.onset_after(t, std::chrono::milliseconds(int(loopMs) + 2000));
            if (!heard || !w->bMasterPlaying()) return fail(w, "the loop was never heard");
            if (ms_between(t, *heard) >= 1500)
                std::fprintf(stderr, "window-latency: the start was not heard, only the loop's next turn\n");
            else if (i > 0)
                std::printf("%.1f\n", ms_between(t, *heard));  // the first opened the device
            std::fflush(stdout);
            pump(std::chrono::milliseconds(200 + random() % 200));
            w->StopAll();
            pump(std::chrono::milliseconds(300 + random() % 300));
        }
        return 0;
    }

    // add: the first add starts the loop and puts the first proposal under review.
    // A server may mix a new stream in so early that its monitor misses the first notes:
    // the loop is then heard at its next turn.
    const auto turn = std::chrono::milliseconds(int(loopMs) + 2000);
    auto t = click(w->cmdAddRandomNote);
    auto start = recorder.onset_after(t, turn);
    if (!start || !w->bMasterPlaying()) return fail(w, "the loop was never heard");
    int heard = 0;
    for (int i = 0; i < count; ++i) {
        pump(std::chrono::milliseconds(random() % 500));
        waitForSilence(noteTimes(*w, strip.Track()), *start, loopMs);
        t = click(w->cmdAddRandomNote);
        if (!w->bMasterPlaying()) return fail(w, "the loop stopped");
        start = recorder.onset_after(t, 1500ms);
        if (start) {
            std::printf("%.1f\n", ms_between(t, *start));
            std::fflush(stdout);
            ++heard;
        } else {
            std::fprintf(stderr, "window-latency: a restart's start was not heard; its next turn is awaited\n");
            start = recorder.onset_after(t, turn);
            if (!start) return fail(w, "the restarted loop was never heard");
            start = *start - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(loopMs));
        }
    }
    if (heard == 0) return fail(w, "no restart was heard");
    w->StopAll();
    return 0;
}
