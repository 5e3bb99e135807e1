// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "VirtualDevice.h"

#include <algorithm>

namespace mixcore {

std::unique_ptr<WaveDevice> VirtualDevice::open(const WaveFormat& format, CompletionHandler handler,
                                                void* context, const char* capture_path,
                                                uint64_t stall_after, WaveResult& result) {
    std::FILE* capture = nullptr;
    if (capture_path != nullptr && *capture_path != '\0') {
        capture = std::fopen(capture_path, "ab");
        if (capture == nullptr) {
            result = wave_bad_device;
            return nullptr;
        }
    }
    // Allocating the device or starting its thread can throw. The destructor does not run for an
    // object whose constructor threw, so the capture file has to be closed here.
    try {
        std::unique_ptr<WaveDevice> device(new VirtualDevice(format, handler, context, capture, stall_after));
        result = wave_ok;
        return device;
    } catch (...) {
        if (capture != nullptr) std::fclose(capture);
        throw;
    }
}

VirtualDevice::VirtualDevice(const WaveFormat& format, CompletionHandler handler, void* context,
                             std::FILE* capture, uint64_t stall_after)
    : format_(format), capture_(capture), stall_after_(stall_after), notifier_(handler, context) {
    // The notifier is running; if the player cannot start, the notifier's destructor ends it.
    player_ = std::thread([this] { play(); });
}

// The reset empties the queue first, because close refuses with wave_still_playing while anything
// is queued, and the player thread must be joined before it is destroyed. After an explicit close
// both calls just return wave_invalid_handle.
VirtualDevice::~VirtualDevice() {
    reset();
    close();
}

uint64_t VirtualDevice::frames_of(const WaveHeader& header) const {
    return header.length_bytes / format_.block_align;
}

VirtualDevice::Clock::duration VirtualDevice::duration_of(const WaveHeader& header) const {
    // Multiplying before dividing keeps the fraction of a second: 441 frames at 44100 per second
    // give 10,000,000 ns. The product fits 64 bits because the frame count comes from a 32-bit
    // byte length.
    const auto nanoseconds = frames_of(header) * 1'000'000'000ull / format_.frames_per_second;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds));
}

WaveResult VirtualDevice::write(WaveHeader& header) {
    std::lock_guard lock(mutex_);
    if (closed_) return wave_invalid_handle;
    const auto now = Clock::now();
    if (queue_end_ > now) {
        const auto ahead = std::chrono::duration_cast<std::chrono::nanoseconds>(queue_end_ - now);
        // The reverse of duration_of: 10 ms still to play is reported as 441 frames. It is taken
        // before queue_end_ moves, so the new buffer is not counted.
        report_queued(static_cast<uint64_t>(ahead.count()) * format_.frames_per_second / 1'000'000'000ull);
    } else {
        report_queued(0);
    }
    // A card that has run dry starts the new buffer now; otherwise right after the last one.
    queue_end_ = std::max(queue_end_, now) + duration_of(header);
    queue_.push_back({&header, queue_end_, next_serial_++});
    wake_.notify_one();
    return wave_ok;
}

WaveResult VirtualDevice::reset() {
    std::lock_guard lock(mutex_);
    if (closed_) return wave_invalid_handle;
    for (const Queued& queued : queue_) notifier_.post(queued.header);
    queue_.clear();
    // Without this the next write would be timed to start after the buffers just dropped.
    queue_end_ = Clock::now();
    wake_.notify_one();
    return wave_ok;
}

WaveResult VirtualDevice::close() {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return wave_invalid_handle;
        if (!queue_.empty()) return wave_still_playing;
        closing_ = true;
        closed_ = true;
        wake_.notify_one();
    }
    // Joined with the mutex released, since play needs it to wake and see closing_. The notifier
    // stops only after the player, which posts to it, and the file is closed once nothing can
    // append to it.
    player_.join();
    notifier_.stop();
    if (capture_ != nullptr) {
        std::fclose(capture_);
        capture_ = nullptr;
    }
    return wave_ok;
}

void VirtualDevice::play() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
        if (queue_.empty() || stalled_) {
            wake_.wait(lock);
            continue;
        }
        // A copy, because the wait below releases the mutex and a reset may then clear the queue.
        const Queued front = queue_.front();
        // The fault strikes at a buffer boundary: with a limit of 1000 and buffers of 441 frames,
        // two play (882) and the third, which would reach 1323, stays queued. A buffer ending
        // exactly on the limit still plays.
        if (stall_after_ > 0 && frames_played_ + frames_of(*front.header) > stall_after_) {
            stalled_ = true;  // from here on it only hands buffers back on a reset
            continue;
        }
        // A reset or close while the chunk sounds ends the wait early.
        if (wake_.wait_until(lock, front.end, [&] {
                // Comparing header pointers would not do: a reset followed by a write of the same
                // header puts the same address in front with a new end time. The wait yields false
                // only when the end has passed with this very entry still in front.
                return closing_ || queue_.empty() || queue_.front().serial != front.serial;
            }))
            continue;
        // Captured before the post, since the owner may refill the buffer once it is notified.
        append_to_capture(*front.header);
        frames_played_ += frames_of(*front.header);
        queue_.pop_front();
        notifier_.post(front.header);
    }
}

void VirtualDevice::append_to_capture(const WaveHeader& header) {
    if (capture_ == nullptr || header.data == nullptr) return;
    const std::size_t values = frames_of(header) * format_.channels;
    capture_bytes_.resize(values * 2);
    for (std::size_t i = 0; i < values; ++i) {
        // Going through uint16_t gives the bit pattern to split, low byte first on any host: -2
        // becomes 0xFFFE and is written as FE FF.
        const auto value = static_cast<uint16_t>(header.data[i]);
        capture_bytes_[2 * i] = static_cast<unsigned char>(value & 0xFF);
        capture_bytes_[2 * i + 1] = static_cast<unsigned char>(value >> 8);
    }
    std::fwrite(capture_bytes_.data(), 1, capture_bytes_.size(), capture_);
    std::fflush(capture_);
}

}  // namespace mixcore
