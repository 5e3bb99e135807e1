// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// playback-margin: plays a loop on the chosen device (MIXCORE_AUDIO, as the engine reads it)
// and measures, for every beat, how late its completion notice arrives after the beat's
// nominal end, and how much audio is still queued ahead when the refill timer queues the
// next beat (the margin before the device would run dry).
//
// Usage: playback-margin [seconds=60] [bpm=160] [bars=4] [beats_per_bar=5]
//
// Notice lateness is measured against a grid of nominal beat ends anchored at the earliest
// notice (the device's start latency is unknown), so it shows how far notices straggle
// behind the best one. The first notice, which carries the device's start-up, is reported
// on its own.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "mixcore.h"
#include "platform/WaveDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex record_mutex;
std::vector<Clock::time_point> notice_times;  // one per beat report after the start
std::vector<uint64_t> frames_ahead;           // one per chunk queued

void on_position(int32_t bar, int32_t) {
    const auto now = Clock::now();
    std::lock_guard lock(record_mutex);
    if (bar != 999999) notice_times.push_back(now);
}

void on_queued(uint64_t frames) {
    std::lock_guard lock(record_mutex);
    frames_ahead.push_back(frames);
}

struct Summary {
    double median, worst;
};

Summary summarise(std::vector<double> values, bool worst_is_largest) {
    if (values.empty()) return {NAN, NAN};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], worst_is_largest ? values.back() : values.front()};
}

// One short decaying tone per beat, so the loop is not silent.
void paste_clicks(int32_t beats, int32_t beat_frames) {
    std::vector<int16_t> click(2 * 2000);
    for (int i = 0; i < 2000; ++i) {
        const double v = 12000.0 * std::exp(-i / 300.0) * std::sin(i * 0.12);
        click[2 * i] = click[2 * i + 1] = int16_t(v);
    }
    for (int32_t b = 0; b < beats; ++b)
        paste_buffer(click.data(), int32_t(click.size()), b * beat_frames, 2, b == 0 ? 100.0f : 60.0f, 0.0f, 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int bpm = argc > 2 ? std::atoi(argv[2]) : 160;
    const int bars = argc > 3 ? std::atoi(argv[3]) : 4;
    const int beats_per_bar = argc > 4 ? std::atoi(argv[4]) : 5;
    if (seconds <= 0 || bpm < 1 || bars < 1 || beats_per_bar < 1) {
        std::fprintf(stderr, "usage: playback-margin [seconds] [bpm] [bars] [beats_per_bar]\n");
        return 2;
    }
    const auto beat_frames = static_cast<int32_t>(std::nearbyint(2646000.0 / bpm));  // half to even
    const double beat_ms = beat_frames * 1000.0 / 44100.0;
    const int32_t beats = bars * beats_per_bar;

    set_volume_multiple(100.0f);
    free_buffers();
    alloc_buffers(beats * beat_frames, beat_frames);
    paste_clicks(beats, beat_frames);
    reg_callback_func(on_position);
    mixcore::set_queue_observer(on_queued);

    const char* device = std::getenv("MIXCORE_AUDIO");
    std::printf("device %s, %d BPM, %d x %d beats of %d frames (%.1f ms), %.0f s\n",
                device && *device ? device : "default", bpm, bars, beats_per_bar, beat_frames, beat_ms, seconds);
    const auto started = Clock::now();
    if (play_start(bars, beats_per_bar) != 0) {
        std::fprintf(stderr, "Couldn't open wave output device.\n");
        return 1;
    }
    const auto running = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    play_stop();
    for (int i = 0; i < 200 && prop_num_timers() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    dll_signoff();
    mixcore::set_queue_observer(nullptr);
    free_buffers();

    std::lock_guard lock(record_mutex);
    // Lateness against the nominal grid: notice k ends beat k. The first notice is left out:
    // it carries the device's start-up (an audio server may hold the first buffers a while).
    std::vector<double> offsets;
    for (std::size_t k = 1; k < notice_times.size(); ++k)
        offsets.push_back(std::chrono::duration<double, std::milli>(notice_times[k] - notice_times[1]).count() -
                          double(k - 1) * beat_ms);
    const double earliest = offsets.empty() ? 0 : *std::min_element(offsets.begin(), offsets.end());
    for (double& o : offsets) o -= earliest;
    const Summary late = summarise(offsets, true);
    if (std::getenv("PLAYBACK_MARGIN_TRACE"))
        for (std::size_t k = 0; k < offsets.size(); ++k) std::printf("notice %zu: %.2f ms behind the grid\n", k + 2, offsets[k]);

    // Margins of the refills: every write after the two queued by play_start.
    std::vector<double> margins;
    std::size_t dry = 0;
    for (std::size_t i = 2; i < frames_ahead.size(); ++i) {
        margins.push_back(frames_ahead[i] * 1000.0 / 44100.0);
        if (frames_ahead[i] == 0) ++dry;
    }
    const Summary margin = summarise(margins, false);

    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("play_start took %.1f ms; first beat notice %.1f ms after it (nominal %.1f)\n", ms(running - started),
                notice_times.empty() ? NAN : ms(notice_times[0] - started), beat_ms);
    std::printf("beats reported %zu, refills queued %zu, refills onto a dry device %zu\n", notice_times.size(),
                margins.size(), dry);
    std::printf("notice lateness: median %.2f ms (%.4f beat), worst %.2f ms (%.4f beat)\n", late.median,
                late.median / beat_ms, late.worst, late.worst / beat_ms);
    std::printf("refill margin:   median %.2f ms (%.3f beat), worst %.2f ms (%.3f beat)\n", margin.median,
                margin.median / beat_ms, margin.worst, margin.worst / beat_ms);
    return 0;
}
