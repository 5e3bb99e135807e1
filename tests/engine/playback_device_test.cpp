// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The wave output layer on its own: the virtual device plays queued buffers in order, once
// each, reports them on a thread of its own, hands everything back on reset, captures what
// it plays, and can be closed from its own completion handler; a notifier drops the notices
// it has not delivered when asked; one-shot timers fire in order with their user values.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CompletionNotifier.h"
#include "platform/OneShotTimer.h"
#include "platform/WaveOut.h"
#include "playback_support.h"

using namespace mixcore;
using playback_test::Notices;
using playback_test::read_capture;
using playback_test::generous;
using namespace std::chrono_literals;

namespace {

// With 16-bit samples a frame takes 2 * channels bytes, and 44100 frames a second come to 88200 *
// channels bytes: 4 and 176400 for stereo.
WaveFormat pcm(uint16_t channels) {
    return {wave_format_pcm, channels, 44100, 88200u * channels, uint16_t(2 * channels), 16, 0};
}

// A buffer of `values` samples counting up from `first`, with its header ready to queue.
struct Chunk {
    std::vector<int16_t> samples;
    WaveHeader header;
    // The header points into the storage of samples, so that vector must keep its size while the
    // header is in use, and a copied Chunk would still point at the original's samples.
    Chunk(int values, int first) : samples(values) {
        for (int i = 0; i < values; ++i) samples[i] = int16_t(first + i);
        header.data = samples.data();
        header.length_bytes = uint32_t(values * 2);
        header.flags = WaveHeader::prepared;
    }
};

// Changes one environment variable for the length of a scope and puts the earlier state back, so a
// test that returns early on a failed ASSERT leaves nothing behind for the next one.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied before the variable changes, because setenv may invalidate the string that
            // getenv returned.
            old_ = old;
            had_ = true;
        }
        // Null removes the variable, while an empty string sets it to an empty value; the device
        // choice test uses both.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // had_ tells a variable that was unset from one that was set but empty, which old_ alone
        // could not.
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

std::string temp_path(const char* name) {
    // The process id keeps test processes running side by side from sharing a file.
    return (testing::TempDir() + name + std::to_string(::getpid()));
}

TEST(VirtualDevice, PlaysQueuedBuffersInOrderOnceEachOnItsOwnThread) {
    for (uint16_t channels : {uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE(channels);
        const std::string capture = temp_path("device_capture");
        std::remove(capture.c_str());
        ScopedEnv audio("MIXCORE_AUDIO", "virtual");
        ScopedEnv file("MIXCORE_AUDIO_CAPTURE", capture.c_str());

        Notices notices;
        WaveResult result = wave_error;
        auto device = open_wave_device(pcm(channels), Notices::handler, &notices, result);
        ASSERT_EQ(result, wave_ok);
        ASSERT_TRUE(device);
        // Odd lengths too: a trailing half frame of a stereo buffer is not played.
        Chunk a(441 * channels, -300), b(882 * channels + 1, 1000), c(0, 0), d(100 * channels, -7);
        // The buffers go straight to the device rather than through waveOutWrite, so the test
        // marks them queued itself; the flags check after the close expects that mark to be gone.
        for (Chunk* chunk : {&a, &b, &c, &d}) chunk->header.flags |= WaveHeader::queued;
        for (Chunk* chunk : {&a, &b, &c, &d}) ASSERT_EQ(device->write(chunk->header), wave_ok);
        // Four notices, since the empty buffer c is reported like the others although it adds
        // nothing to the capture.
        ASSERT_TRUE(notices.wait_for(4));
        std::this_thread::sleep_for(50ms);  // room for a wrong extra notice to show up
        ASSERT_EQ(device->close(), wave_ok);

        EXPECT_EQ(notices.headers, (std::vector<WaveHeader*>{&a.header, &b.header, &c.header, &d.header}));
        for (auto id : notices.threads) EXPECT_NE(id, std::this_thread::get_id());
        for (Chunk* chunk : {&a, &b, &c, &d}) EXPECT_EQ(chunk->header.flags.load(), WaveHeader::prepared | WaveHeader::done);

        std::vector<int16_t> expected;
        // Dividing and multiplying by channels cuts each buffer to whole frames: in stereo b holds
        // 1765 values and 1764 are expected, in mono all 883 of its values are.
        for (Chunk* chunk : {&a, &b, &c, &d})
            expected.insert(expected.end(), chunk->samples.begin(),
                            chunk->samples.begin() + chunk->samples.size() / channels * channels);
        EXPECT_EQ(read_capture(capture), expected);
        std::remove(capture.c_str());
    }
}

TEST(VirtualDevice, ResetHandsBackEveryQueuedBufferAndCloseRefusesWhileQueued) {
    ScopedEnv audio("MIXCORE_AUDIO", "virtual");
    ScopedEnv file("MIXCORE_AUDIO_CAPTURE", nullptr);
    Notices notices;
    WaveResult result;
    WaveOutHandle device = open_wave_device(pcm(2), Notices::handler, &notices, result);
    ASSERT_TRUE(device);

    Chunk a(44100 * 2, 0), b(44100 * 2, 0);  // a second each: nothing finishes by itself
    ASSERT_EQ(waveOutWrite(device, a.header), wave_ok);
    ASSERT_EQ(waveOutWrite(device, b.header), wave_ok);
    // A header still in the queue cannot be queued a second time.
    EXPECT_EQ(waveOutWrite(device, a.header), wave_still_playing);
    // The refused close must leave the handle open, because the reset below still needs it.
    EXPECT_EQ(waveOutClose(device), wave_still_playing);
    EXPECT_TRUE(device);

    EXPECT_EQ(waveOutReset(device), wave_ok);
    ASSERT_TRUE(notices.wait_for(2));
    EXPECT_EQ(notices.headers, (std::vector<WaveHeader*>{&a.header, &b.header}));
    // With nothing queued any more the close succeeds and empties the handle, so the further reset
    // and close report an invalid handle and bring no extra notice.
    EXPECT_EQ(waveOutClose(device), wave_ok);
    EXPECT_FALSE(device);
    EXPECT_EQ(waveOutReset(device), wave_invalid_handle);
    EXPECT_EQ(waveOutClose(device), wave_invalid_handle);
    EXPECT_EQ(notices.headers.size(), 2u);
}

// Dropping what a notifier has not delivered: a notice in its handler at that moment is
// waited for, those still waiting are never delivered (their headers stay done), and
// notices posted afterwards are delivered as usual.
TEST(CompletionNotifier, DropWaitsForTheNoticeInHandAndDropsTheRest) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        std::vector<WaveHeader*> seen;
    } gate;
    auto handler = [](WaveHeader* header, void* context) {
        auto& g = *static_cast<Gate*>(context);
        std::unique_lock lock(g.mutex);
        g.seen.push_back(header);
        g.changed.notify_all();
        // The wait releases the mutex, so seen() and the opening of the gate can take it while the
        // handler is held. The gate stays open afterwards, so a later notice passes straight
        // through.
        g.changed.wait(lock, [&] { return g.open; });
    };
    CompletionNotifier notifier(handler, &gate);
    WaveHeader in_hand, waiting1, waiting2, later;
    auto seen = [&] {
        std::lock_guard lock(gate.mutex);
        return gate.seen;
    };
    ASSERT_TRUE(notifier.post(&in_hand));
    // Only once in_hand is inside its handler are the next two posted, which makes sure they queue
    // up behind it.
    ASSERT_TRUE(playback_test::eventually([&] { return seen().size() == 1; }));
    ASSERT_TRUE(notifier.post(&waiting1));
    ASSERT_TRUE(notifier.post(&waiting2));

    std::atomic<bool> dropped{false};
    // The drop blocks until the handler returns, and this thread is the one that opens the gate,
    // so calling it here would deadlock.
    std::thread dropper([&] {
        EXPECT_TRUE(notifier.drop_posted());
        dropped = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(dropped) << "returned while a notice was still in its handler";
    {
        std::lock_guard lock(gate.mutex);
        gate.open = true;
        gate.changed.notify_all();
    }
    // The drop must be over before the next post, or it could take that notice away too.
    dropper.join();
    ASSERT_TRUE(notifier.post(&later));
    // At least two rather than exactly two, so a notice delivered wrongly also ends the wait and
    // shows up in the comparison.
    ASSERT_TRUE(playback_test::eventually([&] { return seen().size() >= 2; }));
    notifier.stop();
    EXPECT_EQ(seen(), (std::vector<WaveHeader*>{&in_hand, &later}));
    for (const WaveHeader* header : {&waiting1, &waiting2})
        EXPECT_EQ(header->flags.load() & (WaveHeader::done | WaveHeader::queued), WaveHeader::done);
}

TEST(WaveOut, HeadersMustBePreparedAndFormatsPlayable) {
    ScopedEnv audio("MIXCORE_AUDIO", "virtual");
    WaveOutHandle device;
    WaveHeader unopened;
    EXPECT_EQ(waveOutPrepareHeader(device, unopened), wave_invalid_handle);
    WaveFormat bad = pcm(2);
    // Only the frame rate differs from the format that opens successfully below, so the refusal is
    // down to the rate.
    bad.frames_per_second = 22050;
    EXPECT_EQ(waveOutOpen(device, bad, Notices::handler), wave_bad_format);
    ASSERT_EQ(waveOutOpen(device, pcm(2), Notices::handler), wave_ok);
    Chunk chunk(4, 0);
    // Takes away the prepared flag that Chunk sets; the refused buffer is not queued, so the close
    // that follows succeeds.
    chunk.header.flags = 0;
    EXPECT_EQ(waveOutWrite(device, chunk.header), wave_unprepared);
    EXPECT_EQ(waveOutClose(device), wave_ok);
}

TEST(WaveOut, DeviceChoiceFollowsTheEnvironmentAtEachOpen) {
    struct Case {
        const char* audio;
        const char* capture;
        WaveResult expected;
    };
    // An empty capture path opens just as an unset one does, but a capture file that cannot be
    // created makes the whole open fail.
    const Case cases[] = {
        {"virtual", nullptr, wave_ok},
        {"virtual", "", wave_ok},
        {"virtual", "/nonexistent-folder/capture.raw", wave_bad_device},
        {"speakers", nullptr, wave_bad_device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.audio) + " " + (c.capture ? c.capture : "(none)"));
        ScopedEnv audio("MIXCORE_AUDIO", c.audio);
        ScopedEnv file("MIXCORE_AUDIO_CAPTURE", c.capture);
        WaveOutHandle device;
        EXPECT_EQ(waveOutOpen(device, pcm(2), Notices::handler), c.expected);
        EXPECT_EQ(bool(device), c.expected == wave_ok);
        if (device) {
            EXPECT_EQ(waveOutClose(device), wave_ok);
        }
    }
}

// A handler that closes its own device: the close must not wait for the thread it runs on.
struct SelfCloser {
    WaveOutHandle device;
    std::mutex mutex;
    std::condition_variable done;
    bool closed = false;
    WaveResult result = wave_error;

    static void handler(WaveHeader*, void* self) {
        auto& s = *static_cast<SelfCloser*>(self);
        // Waits for the test to finish opening or writing, since the notice can arrive before
        // waveOutWrite has returned and the close must not change the handle under it.
        std::lock_guard lock(s.mutex);
        s.result = waveOutClose(s.device);
        s.closed = true;
        // Signalled under the lock, so the test cannot wake, return and destroy the condition
        // variable during the call.
        s.done.notify_all();
    }
};

TEST(VirtualDevice, ClosingFromItsOwnCompletionHandlerDoesNotDeadlock) {
    ScopedEnv audio("MIXCORE_AUDIO", "virtual");
    ScopedEnv file("MIXCORE_AUDIO_CAPTURE", nullptr);
    SelfCloser closer;
    WaveResult result;
    {
        std::lock_guard lock(closer.mutex);
        closer.device = open_wave_device(pcm(2), SelfCloser::handler, &closer, result);
        ASSERT_TRUE(closer.device);
    }
    Chunk chunk(64, 0);
    {
        std::lock_guard lock(closer.mutex);
        ASSERT_EQ(waveOutWrite(closer.device, chunk.header), wave_ok);
    }
    std::unique_lock lock(closer.mutex);
    // A close that deadlocks never sets closed, so the wait runs out and the assertion fails.
    ASSERT_TRUE(closer.done.wait_for(lock, generous, [&] { return closer.closed; }));
    EXPECT_EQ(closer.result, wave_ok);
    EXPECT_FALSE(closer.device);
}

// Global because a timer callback receives only its 32-bit user value and no context pointer.
struct Fired {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<uint32_t> users;
    std::thread::id thread;
};
Fired fired;

void record_timer(uint32_t user) {
    std::lock_guard lock(fired.mutex);
    fired.users.push_back(user);
    fired.thread = std::this_thread::get_id();
    fired.arrived.notify_all();
}

TEST(OneShotTimer, FiresOnceEachInDueOrderWithItsUserValue) {
    // Set out of due order on purpose: delays of 120, 60, 0 and 60 must give users 1, 0xFFFFFFFF,
    // 2, 3, with the two equal delays firing in the order they were set.
    ASSERT_NE(timeSetEvent(120, 25, record_timer, 3), 0u);
    ASSERT_NE(timeSetEvent(60, 25, record_timer, 0xFFFFFFFFu), 0u);
    ASSERT_NE(timeSetEvent(0, 25, record_timer, 1), 0u);
    ASSERT_NE(timeSetEvent(60, 25, record_timer, 2), 0u);
    std::unique_lock lock(fired.mutex);
    ASSERT_TRUE(fired.arrived.wait_for(lock, generous, [] { return fired.users.size() >= 4; }));
    // Released during the sleep, as record_timer needs the mutex to record a wrong repeat.
    lock.unlock();
    std::this_thread::sleep_for(200ms);  // room for a wrong repeat to show up
    lock.lock();
    EXPECT_EQ(fired.users, (std::vector<uint32_t>{1, 0xFFFFFFFFu, 2, 3}));
    EXPECT_NE(fired.thread, std::this_thread::get_id());
}

}  // namespace
