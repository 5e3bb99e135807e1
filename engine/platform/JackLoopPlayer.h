// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The loop as a JACK client: stereo audio on out_L and out_R and the loop's notes on
// midi_out, in time with the JACK transport. The process callback only reads: the loop,
// resampled to the server's rate before it is handed over, is read at the phase the timing
// core derives from the transport, and a new loop replaces the old one by one atomic
// pointer swap, crossfaded over 5 ms at the current phase. The callback never allocates,
// locks, logs or touches a file; loops it lets go are freed on the caller's thread.
//
// The client never starts a server: open fails when none runs.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LoopClock.h"
#include "PreparedLoop.h"

namespace mixcore {

using studio::LoopMidiEvent;
using studio::PreparedLoop;

// What the player tells its owner, read at any time.
struct JackPlayerStatus {
    bool server_lost = false;
    bool playing = false;
    uint64_t xruns = 0;
    double beat = 0;        // the loop's phase at the last period
    double tempo = 0;       // the loop's tempo (beats per minute)
    double fold = 0;        // loop beats per host beat (2, 1, 0.5), 0 at the own tempo
};

class JackLoopPlayer {
public:
    // Opens client `name` on the running server (JACK_DEFAULT_SERVER chooses which) with
    // ports out_L, out_R and midi_out, activates it and, with connect, connects the audio
    // to the first two physical playback ports. Null with error set when no server runs or
    // the client cannot be made.
    static std::unique_ptr<JackLoopPlayer> open(const std::string& name, bool connect, std::string& error);
    ~JackLoopPlayer();
    JackLoopPlayer(const JackLoopPlayer&) = delete;
    JackLoopPlayer& operator=(const JackLoopPlayer&) = delete;

    uint32_t sampleRate() const { return rate_; }

    // Hands a loop over; it takes over at the current phase within one period.
    void setLoop(std::unique_ptr<PreparedLoop> loop);
    // Following the transport (on): plays while it rolls and play is on, at its position and
    // tempo. Off: plays at the rhythm's own tempo from its start while play is on.
    void setFollowTransport(bool follow) { follow_.store(follow); }
    void setKeepLoopingWhenStopped(bool keep) { keep_looping_.store(keep); }
    void setPlaying(bool play) { play_.store(play); }

    JackPlayerStatus status();

private:
    JackLoopPlayer() = default;
    static int process(jack_nframes_t frames, void* self);
    static int xrun(void* self);
    static void shutdown(void* self);
    void run(jack_nframes_t frames);
    void takeNewLoop();
    void writeMidi(void* buffer, const studio::LoopPhase& phase, jack_nframes_t frames);
    void allNotesOff(void* buffer);
    void collectRetired();

    jack_client_t* client_ = nullptr;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    jack_port_t* midi_ = nullptr;
    uint32_t rate_ = 0;

    std::atomic<PreparedLoop*> next_{nullptr};     // handed over, not yet taken
    std::atomic<PreparedLoop*> retired_{nullptr};  // let go by the callback, to be freed
    // Owned by the process callback.
    PreparedLoop* current_ = nullptr;
    PreparedLoop* fading_ = nullptr;  // the loop being faded out
    uint32_t fade_done_ = 0, fade_length_ = 0;
    studio::LoopClock clock_{0.0, 0.0};
    bool was_playing_ = false;
    int64_t own_frame_ = 0;  // the frames played at the own tempo while not following

    std::atomic<bool> follow_{true}, keep_looping_{false}, play_{false};
    std::atomic<bool> lost_{false}, playing_{false};
    std::atomic<uint64_t> xruns_{0};
    std::atomic<double> beat_{0}, tempo_{0}, fold_{0};
};

}  // namespace mixcore
