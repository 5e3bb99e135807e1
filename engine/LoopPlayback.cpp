// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Loop playback: play_start queues the first two beats; each played chunk is reported on
// the completion thread, and 50 ms later the refill timer fills it with the next beat and
// queues it again. Also the hooks through which buffer allocation sets up and releases
// the loop's chunk headers.
#include <chrono>
#include <thread>

#include "EngineState.h"
#include "Playback.h"
#include "PlaybackState.h"

namespace mixcore {

namespace {

constexpr uint32_t refill_delay_ms = 50;
constexpr uint32_t timer_resolution_ms = 25;

bool loop_buffers_exist() {
    const auto& e = engine();
    return e.master_buffer && e.reverb_buffer && e.chunk_buffers[0] && e.chunk_buffers[1] &&
           e.loop_length > 0 && e.chunk_length > 0;
}

// The loop cannot go on (a chunk or timer failed): stop it as play_stop would, unless a stop
// or start has already taken over. Runs on the completion thread, which a stop holding the
// lock may be waiting to join, so it only tries the lock and gives up once the generation
// shows that someone else is stopping.
void stop_after_failure(int32_t failed_generation) {
    auto& e = engine();
    for (;;) {
        std::unique_lock lock(playback().lock, std::try_to_lock);
        if (lock.owns_lock()) {
            if (e.generation == failed_generation && loop_playing(e.play_state)) stop_locked();
            return;
        }
        if (e.generation != failed_generation) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void refill_timer(uint32_t user) {
    auto& e = engine();
    {
        std::lock_guard lock(playback().lock);
        const int32_t state = e.play_state;
        if (static_cast<int32_t>(user) == e.generation && loop_playing(state)) {
            WaveHeader& header = playback().loop_headers[state];
            // The chunk to refill must be back from the device; a chunk still queued means
            // the refills have fallen a whole beat behind.
            if ((header.flags.load() & WaveHeader::queued) != 0) {
                stop_locked();
            } else {
                fill_chunk(state);
                if (waveOutWrite(playback().loop_device, header) == wave_ok)
                    e.play_state = 1 - state;
                else
                    stop_locked();
            }
        }
    }
    e.pending_timers.fetch_sub(1);
}

// Completion notice of a loop chunk: the other chunk, already queued, starts to sound now.
void loop_chunk_done(WaveHeader*, void*) {
    auto& e = engine();
    if (!loop_playing(e.play_state)) return;  // reset by a stop: nothing more to do
    const int32_t generation = e.generation;
    int32_t beat = e.cur_beat + 1;
    int32_t bar = e.cur_bar;
    if (beat > e.beats_per_bar) {
        beat = 1;
        if (++bar > e.bar_count) bar = 1;
    }
    e.cur_beat = beat;
    e.cur_bar = bar;
    report_position(bar, beat);
    // Counted before the timer is set, so the timer's own decrement never comes first.
    e.pending_timers.fetch_add(1);
    if (timeSetEvent(refill_delay_ms, timer_resolution_ms, refill_timer, static_cast<uint32_t>(generation)) == 0) {
        e.pending_timers.fetch_sub(1);
        stop_after_failure(generation);
    }
}

// Closes the loop device and opens it again, prepares both chunk headers and queues header
// on it; false when any step fails.
bool write_to_fresh_device(WaveHeader& header) {
    auto& p = playback();
    waveOutReset(p.loop_device);
    waveOutClose(p.loop_device);
    return waveOutOpen(p.loop_device, p.loop_format, loop_chunk_done) == wave_ok &&
           waveOutPrepareHeader(p.loop_device, p.loop_headers[0]) == wave_ok &&
           waveOutPrepareHeader(p.loop_device, p.loop_headers[1]) == wave_ok &&
           waveOutWrite(p.loop_device, header) == wave_ok;
}

// Starts the loop at the first frame of beat start_beat (from 0) of the loop; the start
// notice carries the bar of that beat as its second value. The caller catches exceptions.
int32_t start_loop(int32_t bars, int32_t beats_per_bar, int32_t start_beat) {
    auto& e = engine();
    auto& p = playback();
    std::unique_lock lock(p.lock);
    // A loop device left open by a stop for restart is reused once the notices of the
    // chunks it played or handed back that have not been delivered yet are dropped: none
    // may count as a beat of this run. Any other start opens the device afresh.
    stop_locked(p.loop_device_kept);
    p.loop_device_kept = false;
    if (p.loop_device && !(loop_buffers_exist() && drop_undelivered(p.loop_device)))
        waveOutClose(p.loop_device);  // reset already: nothing is queued
    if (!loop_buffers_exist()) return 1;
    set_scale();
    e.play_limiter = e.limiter_gains;  // the refills read this copy, under the lock
    e.bar_count = bars;
    e.beats_per_bar = beats_per_bar;
    e.cur_bar = 1 + start_beat / beats_per_bar;
    e.cur_beat = 1 + start_beat % beats_per_bar;
    const bool reused = static_cast<bool>(p.loop_device);
    if (!reused && waveOutOpen(p.loop_device, p.loop_format, loop_chunk_done) != wave_ok) return 1;

    e.play_pos = static_cast<int32_t>((int64_t(start_beat) * e.chunk_length) % e.loop_length);
    e.play_fades = !e.seamless;
    fill_chunk(0);
    fill_chunk(1);
    auto give_up = [&] {
        e.generation = next_generation(e.generation);
        e.play_state = stopped;
        waveOutReset(p.loop_device);
        waveOutClose(p.loop_device);
        return 1;
    };
    if (waveOutPrepareHeader(p.loop_device, p.loop_headers[0]) != wave_ok ||
        waveOutPrepareHeader(p.loop_device, p.loop_headers[1]) != wave_ok)
        return give_up();

    // The start is reported before the first chunk is queued, so it always comes before
    // the next beat's notice, and without the lock, so the callback may itself stop or
    // start playback. play_state is set first: a stop made meanwhile then closes the device
    // as usual.
    e.play_state = 0;
    const int32_t generation = e.generation;
    const int32_t start_bar = e.cur_bar;
    lock.unlock();
    report_position(999999, start_bar);
    lock.lock();
    if (e.generation != generation) return 1;  // stopped or restarted meanwhile

    // A device kept open may have gone meanwhile (its sound server ended): the first
    // chunk then goes to a device opened afresh, as a start from stopped would open it.
    if (waveOutWrite(p.loop_device, p.loop_headers[0]) != wave_ok &&
        !(reused && write_to_fresh_device(p.loop_headers[0])))
        return give_up();
    if (waveOutWrite(p.loop_device, p.loop_headers[1]) != wave_ok) return give_up();
    return 0;
}

}  // namespace

void setup_loop_headers() {
    auto& e = engine();
    auto& p = playback();
    std::lock_guard lock(p.lock);
    p.loop_format = {wave_format_pcm, 2, 44100, 176400, 4, 16, 0};
    for (int k = 0; k < 2; ++k) {
        WaveHeader& header = p.loop_headers[k];
        header.data = e.chunk_buffers[k].get();
        header.length_bytes = header.data != nullptr ? static_cast<uint32_t>(e.chunk_length) * 2 : 0;
        header.flags = 0;
        header.loops = 0;
    }
}

void unprepare_loop_headers() {
    auto& p = playback();
    std::lock_guard lock(p.lock);
    // The buffers are about to go: a loop that still plays must stop reading them first,
    // and a device kept open for a restart is closed with them.
    if (loop_playing(engine().play_state) || p.loop_device) stop_locked();
    for (WaveHeader& header : p.loop_headers) {
        if (header.flags.load() & WaveHeader::prepared) waveOutUnprepareHeader(p.loop_device, header);
        header.data = nullptr;
        header.length_bytes = 0;
    }
}

}  // namespace mixcore

using namespace mixcore;

extern "C" {

int32_t play_start(int32_t bars, int32_t beats_per_bar) {
    try {
        return start_loop(bars, beats_per_bar, 0);
    } catch (...) {
        return 1;
    }
}

int32_t play_start_at(int32_t bars, int32_t beats_per_bar, int32_t start_frame) {
    try {
        auto& e = engine();
        if (bars <= 0 || beats_per_bar <= 0 || e.chunk_length <= 0 || e.loop_length <= 0) return 1;
        const int32_t beat_frames = e.chunk_length / 2;
        const int32_t beats = bars * beats_per_bar;
        int32_t start_beat = start_frame > 0 ? start_frame / beat_frames : 0;
        if (start_beat >= beats) start_beat = 0;
        return start_loop(bars, beats_per_bar, start_beat);
    } catch (...) {
        return 1;
    }
}

}  // extern "C"
