// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The process's connection to a PulseAudio-protocol sound server (PulseAudio itself, or
// PipeWire through pipewire-pulse): one threaded main loop and one context, made once and
// made again after the server went away. Stopped outputs leave their streams here, corked,
// so that the next Play takes one up instead of building a stream again (which costs tens
// of milliseconds on PipeWire).
#pragma once

#include <pulse/pulseaudio.h>

#include <memory>
#include <mutex>
#include <vector>

namespace mixcore {

// One live connection. Devices hold it as long as their stream lives on it.
class PulseConnection {
public:
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    // The context is connected and the server has not gone away.
    bool ready() const;  // caller holds the loop's lock

    // A corked stream of this sample format left by a closed output, or null. Caller holds
    // the loop's lock.
    pa_stream* take_parked(const pa_sample_spec& sample_format);
    // Keeps a stream that no device plays any more (corked, flushed, no callbacks) for the
    // next output of its format, or lets it go. Caller holds the loop's lock.
    void park(pa_stream* stream);

private:
    friend class PulseSession;
    PulseConnection() = default;
    static void on_state(pa_context* context, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::vector<pa_stream*> parked_;
};

class PulseSession {
public:
    // The connection, made (or made again) now when there is none that works; null when no
    // server answers. Never blocks for long: a missing server fails at once.
    static std::shared_ptr<PulseConnection> connection();
    // Connects on a thread of its own, so that the first Play finds the connection (and a
    // stream for the loop's format) ready; when no server answers, calls fallback (if any)
    // on that thread instead. The program calls it at start; it returns at once.
    static void prepare(void (*fallback)());
    // The stream format of the loop's output, prepared ahead by prepare().
    static pa_sample_spec loop_format();

private:
    static std::shared_ptr<PulseConnection> connect();
    static std::mutex& mutex();
    static std::shared_ptr<PulseConnection>& current();
};

// Opens a playback stream on connection, corked, with about latency_usec of server-side
// buffer; null when the server will not make one. Caller holds the loop's lock; the stream's
// callbacks are left unset.
pa_stream* open_pulse_stream(PulseConnection& connection, const pa_sample_spec& sample_format, uint64_t latency_usec);

}  // namespace mixcore
