// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A small LV2 host on lilv for the plugin's tests: it loads the bundle from the build tree,
// runs an instance over a stream cut into blocks of any size, sends time:Position and
// patch:Set messages at chosen frames, runs the worker's jobs after each cycle (as a host
// does in an offline export) and collects the audio, the MIDI messages and the notices.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace lv2test {

// The host's transport at one frame of the stream, as a time:Position message.
struct Position {
    bool rolling = true;
    int64_t frame = 0;  // the transport's frame
    double bpm = 120;
    int64_t bar = 0;  // counted from 0, as the position message counts
    double barBeat = 0;
    double beatsPerBar = 4;
};

struct MidiMessage {
    int64_t frame;  // of the stream
    std::vector<uint8_t> bytes;
    bool operator==(const MidiMessage&) const = default;
};

struct Controls {
    float gain_db = 0;
    float when_stopped = 0;
    float tempo_fold = 0;
    float midi_out = 0;
};

class World;

class Instance {
public:
    // threadedWorker: the worker's jobs run on a thread of their own while the stream runs
    // on, as in a host playing in real time; otherwise after each cycle, as offline.
    Instance(World& world, double rate, bool threadedWorker = false);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    Controls controls;

    // The rhythm is set by a patch:Set at the next cycle's first frame.
    void chooseRhythm(const std::string& path);
    // A position message at frame `at` of the stream (from the stream's current end).
    void positionAt(int64_t at, const Position& position);
    // Runs `frames` more frames of the stream in blocks of `block` frames; the worker's jobs
    // run after every cycle. Returns the left and right channels of those frames.
    void run(int64_t frames, uint32_t block, std::vector<float>& left, std::vector<float>& right);
    // One cycle of one frame that is not kept: to hand the rhythm to the worker.
    void settle();

    const std::vector<MidiMessage>& midi() const { return midi_; }
    const std::vector<std::string>& notices() const { return notices_; }
    int64_t streamFrame() const { return stream_frame_; }

    // The plugin's state, as a host saves it with its session, and restored into this
    // instance.
    LilvState* saveState();
    void restoreState(const LilvState* state);

private:
    void cycle(uint32_t frames, float* left, float* right);
    void runJobs();
    void workerThread();
    static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data);

    World& world_;
    LilvInstance* instance_ = nullptr;
    const LV2_Worker_Interface* worker_ = nullptr;
    LV2_Worker_Schedule schedule_{};
    LV2_Feature schedule_feature_{};
    std::vector<std::vector<uint8_t>> jobs_, answers_;
    bool threaded_ = false;
    std::mutex worker_lock_;
    std::condition_variable worker_wake_;
    bool worker_stop_ = false;
    std::thread worker_thread_;
    std::vector<uint64_t> control_buffer_, notify_buffer_;
    std::multimap<int64_t, Position> positions_;
    std::string pending_rhythm_;
    LV2_Atom_Forge forge_{};
    int64_t stream_frame_ = 0;
    std::vector<MidiMessage> midi_;
    std::vector<std::string> notices_;
};

// The lilv world with the bundle loaded, and the URID map its instances share.
class World {
public:
    World();
    ~World();
    LV2_URID map(const char* uri);
    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin() const { return plugin_; }
    LV2_URID_Map* uridMap() { return &map_; }
    LV2_Feature* mapFeature() { return &map_feature_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid);
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> names_;
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
    LV2_Feature map_feature_{}, unmap_feature_{};
    friend class Instance;
};

}  // namespace lv2test
