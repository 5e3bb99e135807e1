// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Click to ear through the engine alone, on the sound card (MIXCORE_AUDIO unset): a loop of
// a 200 ms buzz at its first frame and silence after it, 2 s long, is started and the
// time from the call to the click's arrival at the null sink's monitor is printed, one
// figure (ms) a line.
//   engine-latency play N     Play from stopped, N times in one process
//   engine-latency restart N  a restart while the loop plays (stop for restart, start)
//   engine-latency first      the first start of a fresh process, a second after it began
//   engine-latency load S     a steady tone played for S seconds; prints the dropouts heard
// Exits 2 when a start fails or its sound never arrives.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MonitorRecorder.h"
#include "mixcore.h"

using namespace latency;
using namespace std::chrono_literals;

// Program start's warm-up of the sound output, where the engine has one.
extern "C" __attribute__((weak)) int32_t sound_output_prepare(void);

namespace {

constexpr int32_t beat_frames = 22050;
constexpr int32_t beats = 4;
constexpr double loop_ms = 1000.0 * beat_frames * beats / 44100;

bool make_click_loop() {
    if (alloc_buffers(beat_frames * beats, beat_frames) != 0) return false;
    set_volume_multiple(100.0f);
    // 200 ms rather than a click: a server that mixes a new stream in at once may let the
    // monitor miss the stream's first few milliseconds.
    std::vector<int16_t> click(2 * 8820);
    for (std::size_t i = 0; i < click.size(); ++i) click[i] = (i / 8) % 2 ? 20000 : -20000;
    paste_buffer(click.data(), int32_t(click.size()), 0, 2, 100.0f, 0.0f, 1.0f);
    set_reverbamp(1.0f);
    delay_buffer_clear();
    return true;
}

int fail(const char* what, MonitorRecorder* recorder = nullptr, Clock::time_point since = {}) {
    std::fprintf(stderr, "engine-latency: %s\n", what);
    if (recorder)
        for (auto onset : recorder->onsets()) std::fprintf(stderr, "  onset at %.1f ms\n", ms_between(since, onset));
    play_stop();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const auto began = Clock::now();
    // The monitor is recorded from before the program's own start, as a desktop's sound
    // server runs before any program: a recorder joining a sink after a stream was made
    // makes a PulseAudio null sink settle its latency anew, which is no part of the start.
    MonitorRecorder recorder;
    if (sound_output_prepare) sound_output_prepare();
    const std::string mode = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    if (mode != "play" && mode != "restart" && mode != "first" && mode != "load") {
        std::fprintf(stderr, "usage: engine-latency play|restart|first|load [COUNT]\n");
        return 1;
    }
    if (!recorder.recording() || !make_click_loop()) return fail("no recorder or no loop");
    std::mt19937 random(7);

    if (mode == "load") {
        // A square wave that never comes near silence, in a seamless loop (no fades at its
        // seam): any quiet millisecond is a dropout.
        set_seamless_loop(1);
        free_buffers();
        if (alloc_buffers(beat_frames * beats, beat_frames) != 0) return fail("no loop");
        std::vector<int16_t> tone(2 * std::size_t(beat_frames) * beats);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 100) % 2 ? 15000 : -15000;
        paste_buffer(tone.data(), int32_t(tone.size()), 0, 2, 100.0f, 0.0f, 1.0f);
        if (play_start(1, beats) != 0) return fail("Couldn't open wave output device.");
        std::this_thread::sleep_for(500ms);
        recorder.count_gaps(true);
        std::this_thread::sleep_for(std::chrono::seconds(count));
        recorder.count_gaps(false);
        play_stop();
        std::printf("%ld\n", recorder.gaps());
        return 0;
    }

    if (mode == "first") {
        std::this_thread::sleep_until(began + 1s);
        const auto t = Clock::now();
        if (play_start(1, beats) != 0) return fail("Couldn't open wave output device.");
        const auto returned = Clock::now();
        const auto heard = recorder.onset_after(t, 4s);
        if (!heard) return fail("the loop was never heard");
        std::printf("%.1f\n", ms_between(t, *heard));
        if (std::getenv("LATENCY_DEBUG")) {
            std::fprintf(stderr, "play_start returned after %.1f ms\n", ms_between(t, returned));
            fail("onsets", &recorder, t);
        }
        play_stop();
        return 0;
    }

    // The device opened once before the figures, as a window would have it by now.
    if (play_start(1, beats) != 0) return fail("Couldn't open wave output device.");
    auto last = recorder.onset_after(Clock::now() - 10ms, 4s);
    if (!last) return fail("the loop was never heard", &recorder, began);
    for (int i = 0; i < count; ++i) {
        Clock::time_point t;
        if (mode == "play") {
            play_stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(400 + random() % 300));
            t = Clock::now();
            if (play_start(1, beats) != 0) return fail("Couldn't open wave output device.");
        } else {
            // Well after the click, well before the next one: the old run is silent.
            const double phase = 400 + random() % 700;
            const double into = std::fmod(ms_between(*last, Clock::now()), loop_ms);
            const double wait = into < phase ? phase - into : loop_ms - into + phase;
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
            t = Clock::now();
            play_stop_for_restart();
            if (play_start(1, beats) != 0) return fail("Couldn't open wave output device.");
        }
        last = recorder.onset_after(t, 1500ms);
        if (!last) return fail("the loop was never heard");
        std::printf("%.1f\n", ms_between(t, *last));
        std::fflush(stdout);
    }
    play_stop();
    return 0;
}
