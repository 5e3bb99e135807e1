// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's speed, each against a baseline in the same run:
// - start-up to the first shown window (engine set-up, the first rhythm, layout) against a
//   bare Qt program showing one empty main window;
// - the beat-clicks switch on the longest loop (4 bars of 5 beats at 80) while it plays,
//   from the menu click until the loop plays again, against one play_start alone.
// Runs on the offscreen platform with the virtual audio device, settings in a temporary
// folder.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "FileCommands.h"
#include "MessagePrompt.h"
#include "frmTabulon.h"
#include "mixcore.h"

namespace {

using namespace tabulon;

class SilentMessages : public MessagePrompt {
public:
    MessageAnswer ShowMessage(const std::string&, MessageButtons, const std::string&) override {
        return MessageAnswer::No;
    }
};

// Shows the window and processes events until the platform has exposed it.
void showAndWait(QWidget& window) {
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_StartUpTabulon(benchmark::State& state) {
    SilentMessages messages;
    for (auto _ : state) {
        frmTabulonOptions options;
        options.messages = &messages;
        auto window = std::make_unique<frmTabulon>(options);
        showAndWait(*window);
        state.PauseTiming();
        window->StopAll();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpTabulon)->Unit(benchmark::kMillisecond);

void BM_StartUpBareQtWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        window->resize(491, 414);
        showAndWait(*window);
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpBareQtWindow)->Unit(benchmark::kMillisecond);

struct PlayingLongestLoop {
    SilentMessages messages;
    std::unique_ptr<frmTabulon> window;
    PlayingLongestLoop() {
        frmTabulonOptions options;
        options.messages = &messages;
        window = std::make_unique<frmTabulon>(options);
        window->Files().NewFile(80, 4, 5, 4);
        window->StartMaster(1, 1, 1);
    }
    ~PlayingLongestLoop() { window->StopAll(); }
};

void BM_MetronomeSwitchWhilePlaying(benchmark::State& state) {
    PlayingLongestLoop loop;
    for (auto _ : state) {
        loop.window->mnuClicks->trigger();
        if (!loop.window->bMasterPlaying()) state.SkipWithError("the loop did not restart");
    }
}
BENCHMARK(BM_MetronomeSwitchWhilePlaying)->Unit(benchmark::kMillisecond);

void BM_PlayStartAlone(benchmark::State& state) {
    PlayingLongestLoop loop;
    for (auto _ : state) {
        if (play_start(4, 5) != 0) state.SkipWithError("play_start failed");
    }
}
BENCHMARK(BM_PlayStartAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("MIXCORE_AUDIO", "virtual", 0);
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
