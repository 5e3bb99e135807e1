// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopPlayback.h"

#include <algorithm>
#include <cmath>

namespace tabulon_lv2 {

namespace {

// Plays the current loop frame by frame at the beat a clock derives from the host's position, and
// sends the loop's MIDI messages at the frame their beat falls in. offer() makes a loop current;
// the next offer() while it sounds turns it into the fading one, and endFade() then leaves it in a
// retired slot for another thread to free. While a fade is under way no further loop is accepted.
constexpr double kCrossfadeSeconds = 0.005;

}  // namespace

bool RetiredLoops::hasRoom() const {
    for (const auto& slot : slots_)
        if (slot.load(std::memory_order_acquire) == nullptr) return true;
    return false;
}

bool RetiredLoops::put(studio::PreparedLoop* loop) {
    for (auto& slot : slots_) {
        // Reset for each slot, since a failed exchange writes the slot's pointer into it.
        studio::PreparedLoop* empty = nullptr;
        if (slot.compare_exchange_strong(empty, loop, std::memory_order_acq_rel)) return true;
    }
    return false;
}

void RetiredLoops::freeAll() {
    for (auto& slot : slots_) delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

void HostTransport::given(const studio::HostPosition& position) {
    now = position;
    given_frame = position.frame;
    given_beats = position.beats;
}

void HostTransport::step() {
    if (!now.rolling) return;
    ++now.frame;
    // At 120 beats per minute and 48000 Hz a frame is 1/24000 beat, so 24000 frames after the
    // given one the beat is 1 higher.
    if (now.has_beats && now.beats_per_minute > 0.0)
        now.beats = given_beats + double(now.frame - given_frame) * (now.beats_per_minute / 60.0 / now.sample_rate);
}

// At 48000 Hz the fade lasts 240 frames; at least 1 is kept because render() divides by the
// length.
LoopPlayback::LoopPlayback(double sampleRate, RetiredLoops& retired)
    : retired_(retired), fade_length_(std::max<uint32_t>(1, uint32_t(kCrossfadeSeconds * sampleRate))) {}

LoopPlayback::~LoopPlayback() {
    delete current_;
    delete fading_;
}

bool LoopPlayback::canTake() const { return fading_ == nullptr && (current_ == nullptr || retired_.hasRoom()); }

bool LoopPlayback::offer(studio::PreparedLoop* loop) {
    if (loop == nullptr) return true;
    if (!canTake()) return false;
    // Only a sounding loop needs a fade; render() goes on mixing it in until endFade().
    if (current_ != nullptr && sounding_) {
        fading_ = current_;
        fade_done_ = 0;
    } else if (current_ != nullptr) {
        retired_.put(current_);
    }
    if (current_ == nullptr || current_->beats != loop->beats || current_->own_bpm != loop->own_bpm)
        clock_.setLoop(loop->beats, loop->own_bpm);
    current_ = loop;
    return true;
}

void LoopPlayback::endFade() {
    if (fading_ == nullptr) return;
    // hasRoom held when the fade began and only this thread fills the slots.
    if (retired_.put(fading_)) fading_ = nullptr;
}

void LoopPlayback::allNotesOff(uint32_t frame, MidiSink* midi) {
    if (midi == nullptr) return;
    for (uint8_t channel = 0; channel < 16; ++channel) {
        // Control change 123 is MIDI's All Notes Off, sent on each of the 16 channels.
        const uint8_t message[3] = {uint8_t(0xB0 | channel), 123, 0};
        midi->message(frame, message, 3);
    }
}

void LoopPlayback::render(HostTransport& host, uint32_t from, uint32_t to, float gain, float* left,
                          float* right, MidiSink* midi) {
    for (uint32_t i = from; i < to; ++i) {
        const studio::LoopPhase phase = current_ != nullptr ? clock_.follow(host.now, 1) : studio::LoopPhase{};
        // sounding_ still tells of the previous frame here, so a stop sends these messages once
        // and not at each silent frame.
        if (sounding_ && (!phase.playing || phase.reanchored)) allNotesOff(i, midi);
        sounding_ = phase.playing;
        if (!phase.playing) {
            left[i] = right[i] = 0.0f;
            // Silence has nothing to fade, and a fade left open would make canTake() refuse the
            // next loop.
            if (fading_ != nullptr) endFade();
            host.step();
            continue;
        }
        const studio::PreparedLoop& loop = *current_;
        const size_t n = loop.frames.size() / 2;
        const double beat = phase.beat;
        const double at = studio::frameOf(loop, beat);
        float l = studio::sampleAt(loop.frames, n, at, 0), r = studio::sampleAt(loop.frames, n, at, 1);
        if (fading_ != nullptr) {
            // The old loop at the same beat, fading out as the new one fades in.
            const float in = float(fade_done_) / float(fade_length_);
            const size_t m = fading_->frames.size() / 2;
            // The old loop may be shorter: beat 5.5 of the new one is beat 1.5 of an old one of 4
            // beats.
            const double old = studio::frameOf(*fading_, std::fmod(beat, fading_->beats));
            l = in * l + (1.0f - in) * studio::sampleAt(fading_->frames, m, old, 0);
            r = in * r + (1.0f - in) * studio::sampleAt(fading_->frames, m, old, 1);
            if (++fade_done_ >= fade_length_) endFade();
        }
        left[i] = gain * l;
        right[i] = gain * r;

        // The messages whose beat lies in [beat, beat + one frame), across the loop's join.
        if (midi != nullptr && !loop.events.empty()) {
            const double end = beat + phase.beats_per_frame;
            auto send = [&](double low, double high) {
                // The binary search needs the events sorted by beat.
                auto it = std::lower_bound(loop.events.begin(), loop.events.end(), low,
                                           [](const studio::LoopMidiEvent& e, double b) { return e.beat < b; });
                for (; it != loop.events.end() && it->beat < high; ++it) midi->message(i, it->bytes, it->size);
            };
            send(beat, std::min(end, loop.beats));
            // With 4 beats, beat 3.9 and a step of 0.2 send [3.9, 4) and then [0, 0.1).
            if (end > loop.beats) send(0.0, end - loop.beats);
        }
        host.step();
    }
}

}  // namespace tabulon_lv2
