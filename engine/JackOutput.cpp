// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK output's C functions: one client for the engine, guarded by a lock that only
// these functions take (never the server's thread).
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "mixcore.h"
#include "platform/CircularResampler.h"
#include "platform/JackLoopPlayer.h"

namespace mixcore {
namespace {

// Keeps one player beside the state that outlasts it: the last error text and the two transport
// choices. A null player means closed. jackout_follow stores its choices even then, and
// jackout_open applies them to the next player; a loop is not kept here, so it has to be set again
// after a reopen.
struct JackOutput {
    std::mutex mutex;
    std::unique_ptr<JackLoopPlayer> player;
    std::string error;
    bool follow = true, keep_looping = false;
};

// Built at the first call; the language makes that initialisation thread-safe, so callers racing
// to be first share one instance and one mutex.
JackOutput& output() {
    static JackOutput instance;
    return instance;
}

}  // namespace
}  // namespace mixcore

using namespace mixcore;

extern "C" {

MIXCORE_API int32_t jackout_open(int32_t connect_automatically) {
    JackOutput& out = output();
    std::lock_guard lock(out.mutex);
    try {
        // Opening again counts as success and keeps the running player, so connect_automatically
        // has no effect then.
        if (out.player) return 0;
        out.error.clear();
        out.player = JackLoopPlayer::open("Tabulon", connect_automatically != 0, out.error);
        if (!out.player) return 1;
        out.player->setFollowTransport(out.follow);
        out.player->setKeepLoopingWhenStopped(out.keep_looping);
        return 0;
    } catch (const std::exception& e) {
        // No exception may cross the C interface. One can come after the player was stored, so the
        // reset makes a result of 1 leave the output closed.
        out.error = e.what();
        out.player.reset();
        return 1;
    }
}

MIXCORE_API void jackout_close(void) {
    JackOutput& out = output();
    std::lock_guard lock(out.mutex);
    out.player.reset();
}

MIXCORE_API int32_t jackout_sample_rate(void) {
    JackOutput& out = output();
    std::lock_guard lock(out.mutex);
    return out.player ? int32_t(out.player->sampleRate()) : 0;
}

MIXCORE_API int32_t jackout_set_loop(const int16_t* values, int32_t frames, double beats, double own_bpm,
                                         const mixcore_midi_event* events, int32_t count) {
    JackOutput& out = output();
    std::lock_guard lock(out.mutex);
    // Written as a negated comparison so that a NaN beat count is refused too.
    if (!out.player || values == nullptr || frames <= 0 || !(beats > 0.0)) return 1;
    try {
        auto loop = std::make_unique<PreparedLoop>();
        // Widened before doubling, so a large frame count cannot overflow int32.
        std::vector<float> source(size_t(frames) * 2);
        // Maps -32768 to -1.0 and 32767 to just under 1.0.
        for (size_t i = 0; i < source.size(); ++i) source[i] = float(values[i]) / 32768.0f;
        loop->frames = resampleLoop(source, 2, 44100.0, double(out.player->sampleRate()));
        loop->beats = beats;
        loop->own_bpm = own_bpm;
        for (int32_t i = 0; i < count; ++i) {
            LoopMidiEvent event;
            event.beat = events[i].beat;
            // Capped to the three bytes an event holds: a size of 5 becomes 3.
            event.size = events[i].size > 3 ? 3 : events[i].size;
            for (int b = 0; b < 3; ++b) event.bytes[b] = events[i].bytes[b];
            loop->events.push_back(event);
        }
        // Handed over only once complete, so an exception while building leaves the player's
        // present loop alone.
        out.player->setLoop(std::move(loop));
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

MIXCORE_API void jackout_follow(int32_t follow_transport, int32_t keep_looping_when_stopped) {
    JackOutput& out = output();
    std::lock_guard lock(out.mutex);
    out.follow = follow_transport != 0;
    out.keep_looping = keep_looping_when_stopped != 0;
    if (out.player) {
        out.player->setFollowTransport(out.follow);
        out.player->setKeepLoopingWhenStopped(out.keep_looping);
    }
}

MIXCORE_API void jackout_play(int32_t play) {
    JackOutput& out = output();
    std::lock_guard lock(out.mutex);
    if (out.player) out.player->setPlaying(play != 0);
}

// Returns 1 when open and 0 when closed, even for a null status; a closed output reports all
// zeros.
MIXCORE_API int32_t jackout_status(mixcore_jack_status* status) {
    JackOutput& out = output();
    std::lock_guard lock(out.mutex);
    mixcore_jack_status s{};
    if (out.player) {
        const JackPlayerStatus p = out.player->status();
        s.open = 1;
        s.server_lost = p.server_lost;
        s.playing = p.playing;
        s.xruns = p.xruns;
        s.beat = p.beat;
        s.tempo = p.tempo;
        s.fold = p.fold;
    }
    if (status != nullptr) *status = s;
    return s.open;
}

MIXCORE_API const char* jackout_error(void) {
    JackOutput& out = output();
    std::lock_guard lock(out.mutex);
    // The string stays owned here: callers must not free it, and should copy it before another
    // jackout_open rewrites it.
    return out.error.c_str();
}

}  // extern "C"
