// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PulseDevice.h"

#include <algorithm>
#include <cstring>

namespace mixcore {

namespace {

// Sends a request to the server without waiting for its answer: requests on one stream are
// carried out in order, so a flush, an uncork and the data written after them arrive as
// sent, and a server that has gone away cannot hold the caller.
void send(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
}

// Holds the connection's main-loop lock for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

}  // namespace

std::unique_ptr<WaveDevice> PulseDevice::open(const WaveFormat& format, CompletionHandler handler, void* context,
                                              WaveResult& result) {
    result = wave_bad_device;
    std::shared_ptr<PulseConnection> connection = PulseSession::connection();
    if (!connection) return nullptr;
    std::unique_ptr<PulseDevice> device(new PulseDevice(format, handler, context));
    const pa_sample_spec sample_format{PA_SAMPLE_S16LE, format.frames_per_second, uint8_t(format.channels)};
    LoopLock lock(connection->loop());
    pa_stream* stream = connection->take_parked(sample_format);
    if (stream == nullptr) stream = open_pulse_stream(*connection, sample_format, latency_usec);
    if (stream == nullptr) return nullptr;
    pa_stream_set_write_callback(stream, on_writable, device.get());
    device->stream_ = stream;
    device->connection_ = std::move(connection);
    result = wave_ok;
    return device;
}

PulseDevice::PulseDevice(const WaveFormat& format, CompletionHandler handler, void* context)
    : format_(format), notifier_(handler, context) {}

PulseDevice::~PulseDevice() {
    if (stream_ == nullptr) return;
    reset();
    close();
}

void PulseDevice::on_writable(pa_stream*, size_t bytes, void* self) { static_cast<PulseDevice*>(self)->fill(bytes); }

void PulseDevice::fill(size_t bytes) {
    void* data = nullptr;
    size_t length = bytes;
    if (pa_stream_begin_write(stream_, &data, &length) < 0 || data == nullptr) return;
    length -= length % format_.block_align;
    if (length == 0) {
        pa_stream_cancel_write(stream_);
        return;
    }
    auto* out = static_cast<uint8_t*>(data);
    size_t left = length;
    while (left > 0) {
        if (sounding_ == nullptr) {
            if (!waiting_.pop(sounding_)) break;
            sounding_bytes_done_ = 0;
        }
        const size_t count = std::min<size_t>(left, sounding_->length_bytes - sounding_bytes_done_);
        std::memcpy(out, reinterpret_cast<const uint8_t*>(sounding_->data) + sounding_bytes_done_, count);
        out += count;
        left -= count;
        sounding_bytes_done_ += uint32_t(count);
        frames_played_ += count / format_.block_align;
        if (sounding_bytes_done_ == sounding_->length_bytes) {
            unfinished_.fetch_sub(1, std::memory_order_release);
            notifier_.post(sounding_);
            sounding_ = nullptr;
        }
    }
    // Nothing more queued: silence keeps the stream's clock going until the next buffer.
    std::memset(out, 0, left);
    pa_stream_write(stream_, data, length, nullptr, 0, PA_SEEK_RELATIVE);
}

WaveResult PulseDevice::write(WaveHeader& header) {
    std::lock_guard control(control_);
    if (closed_) return wave_invalid_handle;
    LoopLock lock(connection_->loop());
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return wave_error;  // the server went away
    unfinished_.fetch_add(1, std::memory_order_relaxed);
    if (!waiting_.push(&header)) {
        unfinished_.fetch_sub(1, std::memory_order_relaxed);
        return wave_error;
    }
    report_queued(frames_written_ > frames_played_ ? frames_written_ - frames_played_ : 0);
    frames_written_ += header.length_bytes / format_.block_align;
    if (corked_) {
        // The buffer goes to the server before the stream runs, so its first frame is the
        // first thing heard.
        const size_t room = pa_stream_writable_size(stream_);
        if (room != size_t(-1) && room > 0) fill(room);
        send(pa_stream_cork(stream_, 0, nullptr, nullptr));
        corked_ = false;
    }
    return wave_ok;
}

void PulseDevice::hand_back_queue() {
    if (sounding_ != nullptr) {
        unfinished_.fetch_sub(1, std::memory_order_release);
        notifier_.post(sounding_);
        sounding_ = nullptr;
    }
    WaveHeader* header = nullptr;
    while (waiting_.pop(header)) {
        unfinished_.fetch_sub(1, std::memory_order_release);
        notifier_.post(header);
    }
}

WaveResult PulseDevice::reset() {
    std::lock_guard control(control_);
    if (closed_) return wave_invalid_handle;
    LoopLock lock(connection_->loop());
    // The write callback runs under the same lock, so the queue is ours here.
    hand_back_queue();
    frames_written_ = 0;
    frames_played_ = 0;
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
        // What the server holds is dropped, and the stream waits, corked, for the next
        // buffer: uncorking it is quicker than filling a running stream's queue again.
        send(pa_stream_cork(stream_, 1, nullptr, nullptr));
        send(pa_stream_flush(stream_, nullptr, nullptr));
        corked_ = true;
    }
    return wave_ok;
}

WaveResult PulseDevice::close() {
    {
        std::lock_guard control(control_);
        if (closed_) return wave_invalid_handle;
        if (unfinished_.load(std::memory_order_acquire) > 0) return wave_still_playing;
        LoopLock lock(connection_->loop());
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        if (pa_stream_get_state(stream_) == PA_STREAM_READY && !corked_) {
            send(pa_stream_cork(stream_, 1, nullptr, nullptr));
            send(pa_stream_flush(stream_, nullptr, nullptr));
        }
        // Corked and empty, it waits for the next output of its format.
        connection_->park(stream_);
        stream_ = nullptr;
        closed_ = true;
    }
    notifier_.stop();
    return wave_ok;
}

}  // namespace mixcore
