// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PulseSession.h"

#include <thread>

namespace mixcore {

namespace {

// Which streams the connection keeps for later: the loop's and the preview's at most.
constexpr std::size_t max_parked = 2;

// Runs on the main-loop thread at each state change of a stream being opened and wakes the wait in
// open_pulse_stream, which then reads the new state itself.
void signal_loop(pa_stream*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

bool same_format(const pa_sample_spec& a, const pa_sample_spec& b) {
    return a.format == b.format && a.rate == b.rate && a.channels == b.channels;
}

// Gives up the stream for good; the loop's lock must be held. The callback goes first, since
// disconnecting changes the state and would call it again.
void drop_stream(pa_stream* stream) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

}  // namespace

// Also cleans up after a connect() that failed halfway, so loop_ or context_ may still be null.
// Streams go before the context they belong to.
PulseConnection::~PulseConnection() {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    for (pa_stream* stream : parked_) drop_stream(stream);
    parked_.clear();
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    // Stopping waits for the loop's thread to end, and that thread needs the lock to get there:
    // stopping with it held would hang.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseConnection::on_state(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->loop_, 0);
}

bool PulseConnection::ready() const { return pa_context_get_state(context_) == PA_CONTEXT_READY; }

// Hands the first parked stream of this format to the caller, who then owns it. The stream leaves
// the list before its state is checked, so a dead one is never found twice; null tells the caller
// to open a new one. The loop's lock must be held.
pa_stream* PulseConnection::take_parked(const pa_sample_spec& sample_format) {
    for (auto it = parked_.begin(); it != parked_.end(); ++it) {
        pa_stream* stream = *it;
        if (!same_format(*pa_stream_get_sample_spec(stream), sample_format)) continue;
        parked_.erase(it);
        if (pa_stream_get_state(stream) == PA_STREAM_READY) return stream;
        drop_stream(stream);  // its server went away meanwhile
        return nullptr;
    }
    return nullptr;
}

// Takes ownership either way: the stream is kept if it is usable and there is room, otherwise
// dropped. With two already parked, a third is disconnected. The capacity test keeps push_back
// from allocating.
void PulseConnection::park(pa_stream* stream) {
    if (ready() && pa_stream_get_state(stream) == PA_STREAM_READY && parked_.size() < max_parked &&
        parked_.capacity() > parked_.size()) {
        parked_.push_back(stream);
        return;
    }
    drop_stream(stream);
}

std::mutex& PulseSession::mutex() {
    static std::mutex session_mutex;
    return session_mutex;
}

std::shared_ptr<PulseConnection>& PulseSession::current() {
    static std::shared_ptr<PulseConnection> connection;
    return connection;
}

// Blocks until the server accepts or refuses. On each early return the shared pointer's destructor
// releases what was made so far.
std::shared_ptr<PulseConnection> PulseSession::connect() {
    std::shared_ptr<PulseConnection> connection(new PulseConnection);
    connection->parked_.reserve(max_parked);
    connection->loop_ = pa_threaded_mainloop_new();
    if (connection->loop_ == nullptr) return nullptr;
    connection->context_ = pa_context_new(pa_threaded_mainloop_get_api(connection->loop_), "Tabulon");
    if (connection->context_ == nullptr) return nullptr;
    pa_context_set_state_callback(connection->context_, PulseConnection::on_state, connection.get());
    // Locked before the loop starts, so no state change can slip in between reading the state and
    // waiting for the next.
    pa_threaded_mainloop_lock(connection->loop_);
    bool ready = false;
    // No autospawn: Tabulon plays on the desktop's server, never one started for it.
    if (pa_context_connect(connection->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(connection->loop_) >= 0) {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(connection->context_);
            if (state == PA_CONTEXT_READY) ready = true;
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) break;
            pa_threaded_mainloop_wait(connection->loop_);
        }
    }
    pa_threaded_mainloop_unlock(connection->loop_);
    return ready ? connection : nullptr;
}

// The mutex stays held while connecting, so simultaneous callers end up sharing one connection. A
// failed attempt stores null, and the next call tries again.
std::shared_ptr<PulseConnection> PulseSession::connection() {
    std::lock_guard lock(mutex());
    std::shared_ptr<PulseConnection>& connection = current();
    if (connection) {
        pa_threaded_mainloop_lock(connection->loop());
        const bool ready = connection->ready();
        // Released before the reset below, which may drop the last reference and so stop and free
        // this very loop.
        pa_threaded_mainloop_unlock(connection->loop());
        if (ready) return connection;
        connection.reset();  // the server went away: its devices keep the old one alive
    }
    connection = connect();
    return connection;
}

pa_sample_spec PulseSession::loop_format() { return pa_sample_spec{PA_SAMPLE_S16LE, 44100, 2}; }

void PulseSession::prepare(void (*fallback)()) {
    // Joined at exit, so the process never ends in the middle of the set-up.
    struct Preparation {
        // Declared before the thread, because members are initialised in order and the thread
        // reads it.
        void (*fallback)();
        std::thread thread{[this] {
            std::shared_ptr<PulseConnection> connection = PulseSession::connection();
            if (!connection) {
                if (fallback) fallback();
                return;
            }
            pa_threaded_mainloop_lock(connection->loop());
            const pa_sample_spec sample_format = PulseSession::loop_format();
            // Taking and parking again keeps a stream that is already usable; a dead one is
            // dropped by the take, and a new one is opened in its place.
            if (pa_stream* parked = connection->take_parked(sample_format)) {
                connection->park(parked);
            } else if (pa_stream* stream = open_pulse_stream(*connection, sample_format, 20000)) {
                connection->park(stream);
            }
            pa_threaded_mainloop_unlock(connection->loop());
        }};
        ~Preparation() { thread.join(); }
    };
    try {
        // Only the first successful call starts a thread; later calls return at once and their
        // fallback is ignored.
        static Preparation preparation{fallback};
    } catch (...) {
        // No thread: the first open connects itself.
    }
}

// Returns a ready, corked stream that the caller owns, or null. Call it with the loop's lock held,
// which the wait releases while it sleeps, and never from the loop's own thread, which has to
// deliver the state changes.
pa_stream* open_pulse_stream(PulseConnection& connection, const pa_sample_spec& sample_format, uint64_t latency_usec) {
    pa_stream* stream = pa_stream_new(connection.context(), "Loop", &sample_format, nullptr);
    if (stream == nullptr) return nullptr;
    pa_stream_set_state_callback(stream, signal_loop, connection.loop());
    // A short server-side buffer that the server keeps filled to about the latency asked
    // for: a restart flushes it, so only this much stands between a click and its sound.
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    // For 44100 Hz, 16-bit stereo, 20000 microseconds are 882 frames of 4 bytes, so 3528 bytes.
    // The fields set to -1 are left to the server.
    attributes.tlength = uint32_t(pa_usec_to_bytes(latency_usec, &sample_format));
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        pa_stream_unref(stream);
        return nullptr;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) {
            drop_stream(stream);
            return nullptr;
        }
        pa_threaded_mainloop_wait(connection.loop());
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    return stream;
}

}  // namespace mixcore
