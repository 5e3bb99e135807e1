// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JackLoopPlayer.h"

#include <jack/midiport.h>
#include <jack/transport.h>

#include <algorithm>
#include <cmath>

namespace mixcore {

using studio::frameOf;
using studio::sampleAt;

namespace {

// Plays a prepared loop through a JACK client in the server's process callback, in phase with
// either the transport or a frame counter of its own. Loops pass between threads by pointer: the
// caller puts one in next_, the callback moves it to current_, and a replaced loop goes through
// fading_ if it was sounding, then to retired_. The callback never deletes a loop; that falls to
// the caller's side, in setLoop, status or the destructor. Settings and status figures cross as
// separate atomics, so neither side waits for the other.
constexpr double kCrossfadeSeconds = 0.005;

studio::HostPosition transportPosition(jack_client_t* client, uint32_t rate) {
    jack_position_t position;
    const jack_transport_state_t state = jack_transport_query(client, &position);
    studio::HostPosition host;
    host.rolling = state == JackTransportRolling;
    host.frame = position.frame;
    // A position without a frame rate falls back on the client's own rate.
    host.sample_rate = position.frame_rate > 0 ? position.frame_rate : rate;
    // Bar, beat, tick and tempo mean something only when the valid mask carries this bit. The
    // tempo is taken even if the position check below then rejects the beats.
    if (position.valid & JackPositionBBT) {
        host.beats_per_minute = position.beats_per_minute;
        // Only a position that makes sense (a master may leave its fields half written while
        // the transport is starting).
        if (position.ticks_per_beat > 0 && position.beats_per_bar > 0 && position.bar >= 1 && position.beat >= 1 &&
            position.beat <= position.beats_per_bar + 1 && position.tick >= 0 &&
            position.tick < position.ticks_per_beat) {
            host.has_beats = true;
            // Bars and beats count from 1, ticks from 0. In 4/4, bar 3, beat 2, tick 480 of 1920
            // gives 2 x 4 + 1 + 0.25 = 9.25 beats.
            host.beats = double(position.bar - 1) * double(position.beats_per_bar) + double(position.beat - 1) +
                         double(position.tick) / position.ticks_per_beat;
            // The host position moves in steps of one tick, so the beats are known no more finely
            // than this: at 1920 ticks about 0.0005 beat.
            host.beat_resolution = 1.0 / position.ticks_per_beat;
        }
    }
    return host;
}

void quiet(const char*) {}

}  // namespace

std::unique_ptr<JackLoopPlayer> JackLoopPlayer::open(const std::string& name, bool connect, std::string& error) {
    // The library's own messages (no server, and so on) stay off the terminal: the caller
    // says what went wrong once.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    // Owned from the start, so each early return below runs the destructor, which closes the
    // client if one was opened.
    std::unique_ptr<JackLoopPlayer> player(new JackLoopPlayer);
    jack_status_t status{};
    player->client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (player->client_ == nullptr) {
        error = (status & JackServerFailed) || (status & JackFailure) ? "no JACK server is running"
                                                                      : "the JACK client could not be opened";
        return nullptr;
    }
    jack_client_t* client = player->client_;
    player->rate_ = jack_get_sample_rate(client);
    player->left_ = jack_port_register(client, "out_L", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    player->right_ = jack_port_register(client, "out_R", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    player->midi_ = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!player->left_ || !player->right_ || !player->midi_) {
        error = "the JACK ports could not be registered";
        return nullptr;
    }
    // The callbacks get the raw object address, which stays the same when the unique_ptr is
    // returned. They are set before activation, because the process callback may run from then on
    // and needs the rate and ports already stored.
    jack_set_process_callback(client, &JackLoopPlayer::process, player.get());
    jack_set_xrun_callback(client, &JackLoopPlayer::xrun, player.get());
    jack_on_shutdown(client, &JackLoopPlayer::shutdown, player.get());
    if (jack_activate(client) != 0) {
        error = "the JACK client could not be activated";
        return nullptr;
    }
    // JACK connects the ports of active clients only, so this follows jack_activate. With a single
    // playback port only the left output is connected; a failed connection does not fail the open.
    if (connect) {
        if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                                JackPortIsPhysical | JackPortIsInput)) {
            if (ports[0]) jack_connect(client, jack_port_name(player->left_), ports[0]);
            if (ports[0] && ports[1]) jack_connect(client, jack_port_name(player->right_), ports[1]);
            jack_free(ports);
        }
    }
    return player;
}

JackLoopPlayer::~JackLoopPlayer() {
    // Once the client is closed the callback runs no more and every loop is ours again.
    if (client_ != nullptr) jack_client_close(client_);
    delete current_;
    delete fading_;
    delete next_.exchange(nullptr);
    delete retired_.exchange(nullptr);
}

void JackLoopPlayer::setLoop(std::unique_ptr<PreparedLoop> loop) {
    // Emptying retired_ first lets the callback take the new loop, since takeNewLoop refuses while
    // that slot is full.
    collectRetired();
    // If the callback has not yet taken the previous loop, the exchange gives it back and it is
    // freed here unheard: of two loops set within one period only the second plays.
    delete next_.exchange(loop.release());
}

void JackLoopPlayer::collectRetired() { delete retired_.exchange(nullptr); }

// Polling also frees a replaced loop. The fields are loaded one by one, so they may come from two
// neighbouring periods.
JackPlayerStatus JackLoopPlayer::status() {
    collectRetired();
    JackPlayerStatus s;
    s.server_lost = lost_.load();
    s.playing = playing_.load();
    s.xruns = xruns_.load();
    s.beat = beat_.load();
    s.tempo = tempo_.load();
    s.fold = fold_.load();
    return s;
}

int JackLoopPlayer::process(jack_nframes_t frames, void* self) {
    static_cast<JackLoopPlayer*>(self)->run(frames);
    return 0;
}

int JackLoopPlayer::xrun(void* self) {
    static_cast<JackLoopPlayer*>(self)->xruns_.fetch_add(1);
    return 0;
}

// Only sets the flag; the client handle is kept for the destructor to close.
void JackLoopPlayer::shutdown(void* self) { static_cast<JackLoopPlayer*>(self)->lost_.store(true); }

// A new loop is taken once the last one has been freed and no crossfade is under way, so
// the callback never has two loops to let go.
void JackLoopPlayer::takeNewLoop() {
    if (fading_ != nullptr || retired_.load(std::memory_order_acquire) != nullptr) return;
    PreparedLoop* loop = next_.exchange(nullptr, std::memory_order_acq_rel);
    if (loop == nullptr) return;
    // Only a loop that sounded in the last period needs a crossfade; a silent one is retired at
    // once. Because nothing is taken while fading_ is set, retired_ is sure to be empty when the
    // fade ends.
    if (current_ != nullptr && was_playing_) {
        fading_ = current_;
        fade_done_ = 0;
        // At 48000 Hz this is 240 frames, which may span several periods; the lower bound of 1
        // keeps the gain's divisor from being zero.
        fade_length_ = std::max<uint32_t>(1, uint32_t(kCrossfadeSeconds * rate_));
    } else if (current_ != nullptr) {
        retired_.store(current_, std::memory_order_release);
    }
    // With the same length and own tempo the clock is left alone, so an edited loop carries on at
    // the present phase.
    if (current_ == nullptr || current_->beats != loop->beats || current_->own_bpm != loop->own_bpm)
        clock_.setLoop(loop->beats, loop->own_bpm);
    current_ = loop;
}

void JackLoopPlayer::run(jack_nframes_t frames) {
    float* left = static_cast<float*>(jack_port_get_buffer(left_, frames));
    float* right = static_cast<float*>(jack_port_get_buffer(right_, frames));
    void* midi = jack_port_get_buffer(midi_, frames);
    // JACK wants the MIDI buffer cleared in every period before events are written, even when none
    // follow.
    jack_midi_clear_buffer(midi);
    takeNewLoop();

    studio::HostPosition host;
    if (follow_.load(std::memory_order_relaxed)) {
        host = transportPosition(client_, rate_);
        // Held at 0 while following, so that leaving the transport starts the loop from its
        // beginning.
        own_frame_ = 0;
    } else {
        // Not following: the own tempo from the loop's start while play is on.
        host.rolling = play_.load(std::memory_order_relaxed);
        host.frame = own_frame_;
        host.sample_rate = rate_;
        // The host was given the count before this step, so it names the period's first frame.
        // Stopping resets it, and the next play begins at frame 0.
        own_frame_ = host.rolling ? own_frame_ + frames : 0;
    }
    clock_.setKeepLoopingWhenStopped(keep_looping_.load(std::memory_order_relaxed));
    studio::LoopPhase phase = current_ != nullptr ? clock_.follow(host, frames) : studio::LoopPhase{};
    // Following, play off silences the loop while the clock keeps its place in the song.
    if (!play_.load(std::memory_order_relaxed)) phase.playing = false;

    // After a stop or a jump the note-offs of sounding notes may never be reached. Written at
    // frame 0 ahead of writeMidi, this keeps the events in the time order JACK requires.
    if (was_playing_ && (!phase.playing || phase.reanchored)) allNotesOff(midi);
    was_playing_ = phase.playing;
    playing_.store(phase.playing, std::memory_order_relaxed);
    if (!phase.playing) {
        // JACK does not clear output buffers, so silence has to be written. The early return
        // leaves beat_, tempo_ and fold_ at their last playing values.
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        if (fading_ != nullptr) {
            retired_.store(fading_, std::memory_order_release);
            fading_ = nullptr;
        }
        return;
    }

    const PreparedLoop& loop = *current_;
    const size_t n = loop.frames.size() / 2;
    for (jack_nframes_t i = 0; i < frames; ++i) {
        const double beat = phase.beatAt(i, loop.beats);
        const double at = frameOf(loop, beat);
        float l = sampleAt(loop.frames, n, at, 0), r = sampleAt(loop.frames, n, at, 1);
        if (fading_ != nullptr) {
            // The old loop at the same beat, fading out as the new one fades in.
            const float gain = float(fade_done_) / float(fade_length_);
            const size_t m = fading_->frames.size() / 2;
            // The old loop may be shorter: beat 5.5 of the new one is beat 1.5 of an old loop of 4
            // beats.
            const double old = frameOf(*fading_, std::fmod(beat, fading_->beats));
            l = gain * l + (1.0f - gain) * sampleAt(fading_->frames, m, old, 0);
            r = gain * r + (1.0f - gain) * sampleAt(fading_->frames, m, old, 1);
            if (++fade_done_ >= fade_length_) {
                retired_.store(fading_, std::memory_order_release);
                fading_ = nullptr;
            }
        }
        left[i] = l;
        right[i] = r;
    }
    writeMidi(midi, phase, frames);
    beat_.store(phase.beat, std::memory_order_relaxed);
    tempo_.store(phase.tempo.beats_per_minute, std::memory_order_relaxed);
    fold_.store(phase.tempo.factor, std::memory_order_relaxed);
}

// Each message whose beat the loop reaches within the period, at the first frame at or
// past it, in time order across the loop's join.
void JackLoopPlayer::writeMidi(void* buffer, const studio::LoopPhase& phase, jack_nframes_t frames) {
    const PreparedLoop& loop = *current_;
    // Written as a negated comparison so that a NaN rate is refused along with zero; the rate is a
    // divisor below.
    if (loop.events.empty() || !(phase.beats_per_frame > 0.0)) return;
    const double span = double(frames) * phase.beats_per_frame;
    // The binary search needs the events sorted by beat.
    const auto first = std::lower_bound(loop.events.begin(), loop.events.end(), phase.beat,
                                        [](const LoopMidiEvent& e, double beat) { return e.beat < beat; });
    auto write = [&](const LoopMidiEvent& e, double ahead) {
        // False ends the scan: the events are visited in order of distance ahead, so the later
        // ones lie beyond the period too.
        if (ahead >= span) return false;
        // The first frame whose beat is at or past the message's (with a hair for rounding).
        const double offset = std::ceil(ahead / phase.beats_per_frame - 1e-6);
        if (offset < double(frames)) jack_midi_event_write(buffer, jack_nframes_t(std::max(0.0, offset)), e.bytes, e.size);
        return true;
    };
    for (auto it = first; it != loop.events.end(); ++it)
        if (!write(*it, it->beat - phase.beat)) return;
    // Events before the phase come round after the join: in a loop of 4 beats at phase 3.98, one
    // at beat 0.01 is 0.03 ahead.
    for (auto it = loop.events.begin(); it != first; ++it)
        if (!write(*it, it->beat + loop.beats - phase.beat)) return;
}

void JackLoopPlayer::allNotesOff(void* buffer) {
    for (uint8_t channel = 0; channel < 16; ++channel) {
        // A control change with the channel in the low four bits, 0xB9 for channel index 9;
        // controller 123 is MIDI's All Notes Off.
        const uint8_t message[3] = {uint8_t(0xB0 | channel), 123, 0};
        jack_midi_event_write(buffer, 0, message, 3);
    }
}

}  // namespace mixcore
