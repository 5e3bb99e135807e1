// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 loop player in a host of our own: the loop at the phase of the host's song for
// every block size and rate, transport changes inside a block, two instances, a save heard
// at once, a session restored without its file, and damaged documents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DocumentLoop.h"
#include "Lv2TestHost.h"
#include "PreparedLoop.h"
#include "SampleDocuments.h"
#include "clsSongStructure.h"
#include "platform/CircularResampler.h"

namespace {

namespace fs = std::filesystem;
using lv2test::Instance;
using lv2test::Position;
using tabulon::testing::TestRhythm;

// The loop the plugin should play: the document rendered here, resampled as the plugin
// resamples it.
struct ExpectedLoop {
    studio::PreparedLoop loop;
    std::vector<mixcore_midi_event> midi;

    ExpectedLoop(const std::string& path, double rate) {
        tabulon::clsSongStructure song;
        const tabulon::DocumentLoop rendered = tabulon::renderDocumentLoop(path, song);
        std::vector<float> source(rendered.values.size());
        for (size_t i = 0; i < source.size(); ++i) source[i] = float(rendered.values[i]) / 32768.0f;
        loop.frames = mixcore::resampleLoop(source, 2, 44100.0, rate);
        loop.beats = rendered.beats;
        loop.own_bpm = rendered.tempo;
        midi = rendered.midi;
    }
    // Channel c at the host's beats since bar 1, beat 1 (loop and host beats alike).
    float at(double hostBeats, int c) const {
        const double phase = std::fmod(hostBeats, loop.beats);
        return studio::sampleAt(loop.frames, loop.frames.size() / 2, studio::frameOf(loop, phase), c);
    }
};

class LoopPlayerPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tabulon-lv2-test-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // Two bars of four at 120 beats per minute: kick, snare and hihat, so every beat sounds.
    std::string writeGroove(const std::string& name) {
        TestRhythm rhythm(2, 4, 4, 120);
        clsTrackAdd(rhythm);
        rhythm.save(path(name));
        return path(name);
    }
    // One bar of three at 90, rim shots only: another loop for the second instance.
    std::string writeWaltz(const std::string& name) {
        TestRhythm rhythm(1, 3, 4, 90);
        tabulon::clsTrack& rim = rhythm.addBuiltin("SNARE1");
        for (int16_t beat = 1; beat <= 3; ++beat) rim.AddNoteByPos(1, beat, 1, 0.8f, 0.0f, 1.0f, true, false, false, false, 0, 0.0f);
        rhythm.save(path(name));
        return path(name);
    }
    // The same shape as the groove without a note: it renders to silence.
    std::string writeSilence(const std::string& name) {
        TestRhythm rhythm(2, 4, 4, 120);
        rhythm.addBuiltin("KICK1");
        rhythm.save(path(name));
        return path(name);
    }

    static void clsTrackAdd(TestRhythm& rhythm) {
        tabulon::clsTrack& kick = rhythm.addBuiltin("KICK1");
        tabulon::clsTrack& snare = rhythm.addBuiltin("SNARE1");
        tabulon::clsTrack& hihat = rhythm.addBuiltin("CHHAT1");
        for (int16_t bar = 1; bar <= 2; ++bar)
            for (int16_t beat = 1; beat <= 4; ++beat) {
                (beat % 2 == 1 ? kick : snare).AddNoteByPos(bar, beat, 1, 0.9f, 0.0f, 1.0f, true, false, false, false, 0, 0.0f);
                hihat.AddNoteByPos(bar, beat, 3, 0.5f, 0.3f, 1.0f, true, false, false, false, 0, 0.0f);
            }
    }

    lv2test::World world_;
    fs::path folder_;
};

bool silent(const std::vector<float>& samples, size_t from = 0) {
    for (size_t i = from; i < samples.size(); ++i)
        if (samples[i] != 0.0f) return false;
    return true;
}

double peak(const std::vector<float>& samples, size_t from, size_t to) {
    double top = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) top = std::max(top, std::fabs(double(samples[i])));
    return top;
}

// The song: rolling from bar 1 at 120, a tempo change to 100 keeping the position a little
// after one second, a relocation to bar 5, beat 3 (transport frame 10 s) after 1.7 s; both
// fall inside blocks of every size but 1. (A relocation within a tick of where the song
// would be anyway counts as the song going on: hosts round their beats down to ticks.)
struct Song {
    double rate;
    int64_t change, relocation, end;
    double beatsAtChange;

    explicit Song(double r)
        : rate(r), change(int64_t(r) + 37), relocation(int64_t(1.7 * r) + 11), end(int64_t(2.5 * r)),
          beatsAtChange(double(change) * 2.0 / r) {}

    void send(Instance& instance) const {
        instance.positionAt(0, Position{true, 0, 120, 0, 0, 4});
        const int64_t bar = int64_t(std::floor(beatsAtChange / 4));
        instance.positionAt(change, Position{true, change, 100, bar, beatsAtChange - 4.0 * double(bar), 4});
        instance.positionAt(relocation, Position{true, int64_t(10 * rate), 100, 4, 2.0, 4});
    }
    // The host's beats since bar 1, beat 1 at frame s of the stream.
    double beatsAt(int64_t s) const {
        if (s < change) return double(s) * 2.0 / rate;
        if (s < relocation) return beatsAtChange + double(s - change) * (100.0 / 60.0) / rate;
        return 18.0 + double(s - relocation) * (100.0 / 60.0) / rate;
    }
};

TEST_F(LoopPlayerPlugin, FollowsTheSongAlikeForEveryBlockSizeAndRate) {
    const std::string groove = writeGroove("groove.tbn");
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        const ExpectedLoop expected(groove, rate);
        const Song song(rate);
        std::vector<float> firstLeft, firstRight;
        std::vector<lv2test::MidiMessage> firstMidi;
        for (const uint32_t block : {1u, 13u, 256u, 1000u, 4096u}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, blocks of " << block);
            Instance player(world_, rate);
            player.controls.midi_out = 1;
            player.chooseRhythm(groove);
            player.settle();
            song.send(player);
            std::vector<float> left, right;
            player.run(song.end, block, left, right);
            if (firstLeft.empty()) {
                // The loop at the song's phase, through the tempo change and the relocation.
                double worst = 0;
                int64_t worstFrame = 0;
                for (int64_t s = 0; s < song.end; ++s) {
                    const double beats = song.beatsAt(s);
                    const double error = std::max(std::fabs(double(left[s]) - expected.at(beats, 0)),
                                                  std::fabs(double(right[s]) - expected.at(beats, 1)));
                    if (error > worst) worst = error, worstFrame = s;
                }
                EXPECT_LT(worst, 1e-4) << "at frame " << worstFrame;
                EXPECT_GT(peak(left, 0, size_t(song.end)), 0.05);
                // The notes before the tempo change, each at the first frame at or past it.
                std::vector<int64_t> frames, expectedFrames;
                for (const auto& m : player.midi())
                    if (m.frame < song.change && m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90) frames.push_back(m.frame);
                for (const mixcore_midi_event& e : expected.midi)
                    if (const int64_t frame = int64_t(std::ceil(e.beat * rate / 2.0 - 1e-6));
                        (e.bytes[0] & 0xF0) == 0x90 && frame < song.change)
                        expectedFrames.push_back(frame);
                std::sort(expectedFrames.begin(), expectedFrames.end());
                EXPECT_FALSE(expectedFrames.empty());
                EXPECT_EQ(frames, expectedFrames);
                firstLeft = left, firstRight = right, firstMidi = player.midi();
            } else {
                EXPECT_TRUE(left == firstLeft && right == firstRight) << "the audio differs from blocks of 1";
                EXPECT_TRUE(player.midi() == firstMidi) << "the MIDI differs from blocks of 1";
            }
        }
    }
}

TEST_F(LoopPlayerPlugin, TwoInstancesPlayTheirOwnRhythms) {
    const double rate = 48000;
    const std::string groove = writeGroove("groove.tbn"), waltz = writeWaltz("waltz.tbn");
    const ExpectedLoop expectedGroove(groove, rate), expectedWaltz(waltz, rate);
    Instance first(world_, rate), second(world_, rate);
    first.chooseRhythm(groove);
    second.chooseRhythm(waltz);
    first.settle();
    second.settle();
    first.positionAt(0, Position{true, 0, 120, 0, 0, 4});
    second.positionAt(0, Position{true, 0, 120, 0, 0, 4});
    std::vector<float> a, b, left, right, ignored;
    for (int cycle = 0; cycle < 100; ++cycle) {
        first.run(512, 512, left, ignored);
        a.insert(a.end(), left.begin(), left.end());
        second.run(512, 512, right, ignored);
        b.insert(b.end(), right.begin(), right.end());
    }
    double worstA = 0, worstB = 0;
    for (size_t s = 0; s < a.size(); ++s) {
        const double beats = double(s) * 2.0 / rate;
        worstA = std::max(worstA, std::fabs(double(a[s]) - expectedGroove.at(beats, 0)));
        worstB = std::max(worstB, std::fabs(double(b[s]) - expectedWaltz.at(beats, 0)));
    }
    EXPECT_LT(worstA, 1e-4);
    EXPECT_LT(worstB, 1e-4);
    EXPECT_GT(peak(b, 0, b.size()), 0.05);
}

// Workers on threads of their own, as in real time: while one instance's rhythm is saved
// again and again (and rendered again on its worker), the other plays its loop unchanged,
// and the first takes every new version over without a crash.
TEST_F(LoopPlayerPlugin, WorkersOnTheirOwnThreadsLeaveTheOtherInstanceAlone) {
    const double rate = 48000;
    const std::string groove = writeGroove("groove.tbn"), waltz = writeWaltz("waltz.tbn");
    const ExpectedLoop expectedWaltz(waltz, rate);
    Instance first(world_, rate, true), second(world_, rate, true);
    first.controls.when_stopped = second.controls.when_stopped = 1;
    first.chooseRhythm(groove);
    second.chooseRhythm(waltz);
    std::vector<float> left, right;
    // Until both workers have handed their loops over (the stream stands still meanwhile).
    for (int wait = 0; wait < 2000; ++wait) {
        first.settle();
        second.settle();
        if (first.notices().size() > 0 && second.notices().size() > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(first.notices().empty());
    ASSERT_FALSE(second.notices().empty());
    first.settle();
    second.settle();
    second.positionAt(second.streamFrame(), Position{true, 0, 120, 0, 0, 4});
    std::vector<float> played;
    // Saves during the first 400 cycles; then on until the worker has rendered them (a
    // render takes a while on a loaded machine), within half a minute.
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 0; cycle < 400 || (first.notices().size() < 3 && std::chrono::steady_clock::now() - start <
                                                                         std::chrono::seconds(30));
         ++cycle) {
        if (cycle < 400 && cycle % 50 == 25) {
            TestRhythm other(2, 4, 4, 120);
            other.addBuiltin(cycle % 100 == 25 ? "SNARE1" : "KICK1")
                .AddNoteByPos(1, 1, 1, 0.9f, 0.0f, 1.0f, true, false, false, false, 0, 0.0f);
            other.save(groove);
        }
        first.run(256, 64, left, right);
        second.run(256, 64, left, right);
        played.insert(played.end(), left.begin(), left.end());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    double worst = 0;
    for (size_t s = 0; s < played.size(); ++s)
        worst = std::max(worst, std::fabs(double(played[s]) - expectedWaltz.at(double(s) * 2.0 / rate, 0)));
    EXPECT_LT(worst, 1e-4);
    EXPECT_GE(first.notices().size(), 3u) << "the saves were not taken over";
}

TEST_F(LoopPlayerPlugin, ASaveIsHeardWithinASecond) {
    const double rate = 44100;
    const std::string groove = writeGroove("groove.tbn");
    Instance player(world_, rate);
    player.chooseRhythm(groove);
    player.settle();
    player.positionAt(0, Position{true, 0, 120, 0, 0, 4});
    std::vector<float> left, right;
    player.run(int64_t(0.5 * rate), 256, left, right);
    ASSERT_GT(peak(left, 0, left.size()), 0.05);
    // The window saves another rhythm over the file (a newer time stamp for certain).
    TestRhythm quiet(2, 4, 4, 120);
    quiet.addBuiltin("KICK1");
    quiet.save(groove);
    player.run(int64_t(1.0 * rate), 256, left, right);
    EXPECT_TRUE(silent(left, size_t(0.7 * rate))) << "still the old loop a second after the save";
}

TEST_F(LoopPlayerPlugin, SessionRestoresTheRhythmWhenItsFileHasMoved) {
    const double rate = 48000;
    const std::string groove = writeGroove("groove.tbn");
    const ExpectedLoop expected(groove, rate);
    LilvState* state = nullptr;
    {
        Instance player(world_, rate);
        player.chooseRhythm(groove);
        player.settle();
        state = player.saveState();
    }
    ASSERT_NE(state, nullptr);
    fs::rename(groove, path("moved.tbn"));
    Instance restored(world_, rate);
    restored.restoreState(state);
    lilv_state_free(state);
    restored.positionAt(0, Position{true, 0, 120, 0, 0, 4});
    std::vector<float> left, right;
    restored.run(int64_t(rate), 512, left, right);
    double worst = 0;
    for (size_t s = 0; s < left.size(); ++s)
        worst = std::max(worst, std::fabs(double(left[s]) - expected.at(double(s) * 2.0 / rate, 0)));
    EXPECT_LT(worst, 1e-4);
    EXPECT_GT(peak(left, 0, left.size()), 0.05);
}

// A document that cannot be played: silence and a notice naming it at first; later, the
// last good rhythm plays on.
TEST_F(LoopPlayerPlugin, DamagedDocumentsLeaveSilenceOrTheLastGoodLoop) {
    const double rate = 44100;
    {
        std::ofstream damaged(path("damaged.tbn"), std::ios::binary);
        damaged << "TBN\x01 not a rhythm at all" << std::string(300, '\xff');
    }
    std::ofstream(path("empty.tbn")).close();
    std::ofstream(path("plain-file")).close();
    const std::string cases[] = {path("missing.tbn"), path("damaged.tbn"), path("empty.tbn"),
                                 path("plain-file") + "/inside.tbn"};
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad);
        Instance player(world_, rate);
        player.controls.when_stopped = 1;
        player.chooseRhythm(bad);
        player.settle();
        std::vector<float> left, right;
        player.run(int64_t(0.3 * rate), 512, left, right);
        EXPECT_TRUE(silent(left) && silent(right));
        ASSERT_FALSE(player.notices().empty());
        EXPECT_NE(player.notices().back().find(bad), std::string::npos) << player.notices().back();
    }

    const std::string groove = writeGroove("groove.tbn");
    Instance player(world_, rate);
    player.controls.when_stopped = 1;
    player.chooseRhythm(groove);
    player.settle();
    std::vector<float> left, right;
    player.run(int64_t(0.2 * rate), 512, left, right);
    fs::copy_file(path("damaged.tbn"), groove, fs::copy_options::overwrite_existing);
    player.run(int64_t(1.0 * rate), 512, left, right);
    EXPECT_GT(peak(left, size_t(0.6 * rate), left.size()), 0.05) << "the last good loop stopped";
    ASSERT_FALSE(player.notices().empty());
    EXPECT_NE(player.notices().back().find("last good rhythm"), std::string::npos) << player.notices().back();
}

}  // namespace
