// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin's audio thread: the loop played frame by frame at the phase the timing core
// derives from the host's position at that very frame, so that the output does not depend
// on how the host cuts its cycles (real time or offline export). A new loop takes over at
// the current phase, crossfaded over 5 ms. Nothing here allocates, locks or frees: loops
// let go are left in a few slots for the worker to free.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "HostPosition.h"
#include "LoopClock.h"
#include "PreparedLoop.h"

namespace tabulon_lv2 {

// The host's position at the next frame to play: as the host last gave it, moved on frame
// by frame from there while it rolls (the beats always from the given ones, so nothing
// accumulates and any cut of the cycles gives the same positions).
struct HostTransport {
    studio::HostPosition now;
    int64_t given_frame = 0;
    double given_beats = 0;

    void given(const studio::HostPosition& position);
    void step();
};

// Where the MIDI messages of a cycle go: the frame within the cycle and the message.
class MidiSink {
public:
    virtual ~MidiSink() = default;
    virtual void message(uint32_t frame, const uint8_t* bytes, uint32_t size) = 0;
};

// Loops the audio thread let go of, freed on another thread.
class RetiredLoops {
public:
    ~RetiredLoops() { freeAll(); }
    bool hasRoom() const;
    // Audio thread: false (and nothing done) when every slot is taken.
    bool put(studio::PreparedLoop* loop);
    // Any other thread.
    void freeAll();

private:
    std::array<std::atomic<studio::PreparedLoop*>, 4> slots_{};
};

class LoopPlayback {
public:
    LoopPlayback(double sampleRate, RetiredLoops& retired);
    ~LoopPlayback();
    LoopPlayback(const LoopPlayback&) = delete;
    LoopPlayback& operator=(const LoopPlayback&) = delete;

    // Takes loop over at the current phase when it can (no crossfade under way, room to
    // let the old loop go); false leaves loop with the caller, to be offered again.
    bool offer(studio::PreparedLoop* loop);
    // Whether offer would take a loop now.
    bool canTake() const;
    bool hasLoop() const { return current_ != nullptr; }

    void setKeepLoopingWhenStopped(bool keep) { clock_.setKeepLoopingWhenStopped(keep); }
    void setFoldChoice(double factor) { clock_.setFoldChoice(factor); }

    // Frames [from, to) of a cycle; host is the position at frame `from`, moved on to `to`.
    // midi may be null.
    void render(HostTransport& host, uint32_t from, uint32_t to, float gain, float* left, float* right,
                MidiSink* midi);

private:
    void allNotesOff(uint32_t frame, MidiSink* midi);
    void endFade();

    RetiredLoops& retired_;
    studio::LoopClock clock_{0.0, 0.0};
    studio::PreparedLoop* current_ = nullptr;
    studio::PreparedLoop* fading_ = nullptr;
    uint32_t fade_done_ = 0, fade_length_ = 1;
    bool sounding_ = false;
};

}  // namespace tabulon_lv2
