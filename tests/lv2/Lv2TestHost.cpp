// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lv2TestHost.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lv2test {

namespace {

constexpr const char* kPluginUri = "urn:tabulon:loop-player";
// Port indices handed to lilv_instance_connect_port, counted from 0 (kOutLeft) to 7 (kMidiOut).
// They have to agree with the indices the plugin's bundle declares, so a port may not be moved
// here alone.
enum Port : uint32_t { kOutLeft, kOutRight, kControl, kNotify, kGain, kWhenStopped, kTempoFold, kMidiOut };
// 262144 bytes. The constructor sizes both atom buffers as this divided by 8, 32768 elements,
// while the forge and the notify port are told the size in bytes, so the two must change together.
constexpr size_t kAtomBufferBytes = 1 << 18;

}  // namespace

World::World() {
    // The module stays loaded when lilv lets it go, so that the address checks can name
    // the plugin's functions in what they report at the end.
    dlopen(TABULON_LV2_BUNDLE "/tabulon.so", RTLD_NOW | RTLD_NODELETE);
    world_ = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, TABULON_LV2_BUNDLE "/");
    lilv_world_load_specifications(world_);
    lilv_world_load_plugin_classes(world_);
    // Only this bundle is loaded, so a copy of the plugin installed elsewhere on the system cannot
    // be picked up in its place.
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world_, kPluginUri);
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    if (plugin_ == nullptr) throw std::runtime_error("the plugin is not in " TABULON_LV2_BUNDLE);
    // The map structures carry this object's address and the features point at the structures, so
    // the World has to stay where it is for as long as an instance uses them.
    map_ = {this, &World::mapUri};
    unmap_ = {this, &World::unmapUri};
    map_feature_ = {LV2_URID__map, &map_};
    unmap_feature_ = {LV2_URID__unmap, &unmap_};
}

World::~World() { lilv_world_free(world_); }

// Ids count from 1 because LV2 keeps 0 for "no URID". A new URI is also appended to names_, so the
// id n is found at names_[n - 1]; a URI seen before returns its old id and adds no name.
LV2_URID World::map(const char* uri) {
    auto [it, added] = ids_.emplace(uri, LV2_URID(ids_.size() + 1));
    if (added) names_.push_back(uri);
    return it->second;
}

LV2_URID World::mapUri(LV2_URID_Map_Handle handle, const char* uri) { return static_cast<World*>(handle)->map(uri); }

const char* World::unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    auto* world = static_cast<World*>(handle);
    return urid >= 1 && urid <= world->names_.size() ? world->names_[urid - 1].c_str() : nullptr;
}

// Everything the plugin may reach is set up in order: the features before instantiation, the ports
// other than audio before activation, the thread last. The audio outputs are connected by cycle,
// as their addresses change with each block. The World must outlive the instance.
Instance::Instance(World& world, double rate, bool threadedWorker)
    : world_(world), threaded_(threadedWorker), control_buffer_(kAtomBufferBytes / 8), notify_buffer_(kAtomBufferBytes / 8) {
    schedule_ = {this, &Instance::schedule};
    schedule_feature_ = {LV2_WORKER__schedule, &schedule_};
    const LV2_Feature* features[] = {world.mapFeature(), &world.unmap_feature_, &schedule_feature_, nullptr};
    instance_ = lilv_plugin_instantiate(world.plugin(), rate, features);
    if (instance_ == nullptr) throw std::runtime_error("the plugin could not be instantiated");
    worker_ = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    lv2_atom_forge_init(&forge_, world.uridMap());
    lilv_instance_connect_port(instance_, kControl, control_buffer_.data());
    lilv_instance_connect_port(instance_, kNotify, notify_buffer_.data());
    // The control ports are tied to the fields of controls themselves, so a test that changes a
    // field is heard from the next run on, without another connect.
    lilv_instance_connect_port(instance_, kGain, &controls.gain_db);
    lilv_instance_connect_port(instance_, kWhenStopped, &controls.when_stopped);
    lilv_instance_connect_port(instance_, kTempoFold, &controls.tempo_fold);
    lilv_instance_connect_port(instance_, kMidiOut, &controls.midi_out);
    lilv_instance_activate(instance_);
    // A job scheduled during instantiation or activation waits in jobs_, and the thread finds it
    // before it first sleeps.
    if (threaded_) worker_thread_ = std::thread(&Instance::workerThread, this);
}

// The thread is joined before the instance is freed because work runs on the instance's handle.
// Jobs still queued at that point are dropped.
Instance::~Instance() {
    if (worker_thread_.joinable()) {
        {
            // Setting the flag under the lock keeps the thread from missing the wake-up between
            // testing its condition and going to sleep.
            std::lock_guard lock(worker_lock_);
            worker_stop_ = true;
        }
        worker_wake_.notify_all();
        worker_thread_.join();
    }
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// Only remembered here: the next cycle sends the path once and clears it. A second call before
// that replaces the first, and an empty path sends nothing.
void Instance::chooseRhythm(const std::string& path) { pending_rhythm_ = path; }

// The time counts frames of the whole stream, as run adds them up, not frames of a block. A
// position earlier than the current stream frame is not sent.
void Instance::positionAt(int64_t at, const Position& position) { positions_.emplace(at, position); }

// Gives the plugin one frame to take in messages and worker answers, without moving stream_frame_.
// The positions are set aside meanwhile, or one due at this frame would be sent here and again by
// the next run.
void Instance::settle() {
    float left = 0, right = 0;
    std::multimap<int64_t, Position> kept;
    kept.swap(positions_);
    cycle(1, &left, &right);
    positions_.swap(kept);
}

// Replaces the contents of both vectors. The last block takes what is left: 1000 frames in blocks
// of 256 run as 256, 256, 256 and 232. The block must be at least 1, or the loop makes no
// progress.
void Instance::run(int64_t frames, uint32_t block, std::vector<float>& left, std::vector<float>& right) {
    left.assign(size_t(frames), 0.0f);
    right.assign(size_t(frames), 0.0f);
    for (int64_t done = 0; done < frames;) {
        const uint32_t n = uint32_t(std::min<int64_t>(block, frames - done));
        cycle(n, left.data() + done, right.data() + done);
        stream_frame_ += n;
        done += n;
    }
}

void Instance::cycle(uint32_t frames, float* left, float* right) {
    World& w = world_;
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(control_buffer_.data()), kAtomBufferBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge_, &sequence, 0);
    // The rhythm message goes in first, at time 0, because the events of a sequence must be in
    // order of time.
    if (!pending_rhythm_.empty()) {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge_, 0);
        lv2_atom_forge_object(&forge_, &object, 0, w.map(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge_, w.map(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge_, w.map("urn:tabulon:loop-player#rhythm"));
        lv2_atom_forge_key(&forge_, w.map(LV2_PATCH__value));
        lv2_atom_forge_path(&forge_, pending_rhythm_.c_str(), uint32_t(pending_rhythm_.size()));
        lv2_atom_forge_pop(&forge_, &object);
        pending_rhythm_.clear();
    }
    // Takes the positions from the block's first frame up to, but not including, the next block's.
    // With blocks of 256, a position at 300 goes out in the second block at offset 44. Sent
    // positions stay in the map; the advancing stream_frame_ keeps them from being sent twice.
    for (auto it = positions_.lower_bound(stream_frame_); it != positions_.end() && it->first < stream_frame_ + frames;
         ++it) {
        const Position& p = it->second;
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge_, it->first - stream_frame_);
        lv2_atom_forge_object(&forge_, &object, 0, w.map(LV2_TIME__Position));
        lv2_atom_forge_key(&forge_, w.map(LV2_TIME__frame));
        lv2_atom_forge_long(&forge_, p.frame);
        lv2_atom_forge_key(&forge_, w.map(LV2_TIME__speed));
        lv2_atom_forge_float(&forge_, p.rolling ? 1.0f : 0.0f);
        lv2_atom_forge_key(&forge_, w.map(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge_, float(p.bpm));
        lv2_atom_forge_key(&forge_, w.map(LV2_TIME__bar));
        lv2_atom_forge_long(&forge_, p.bar);
        lv2_atom_forge_key(&forge_, w.map(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge_, float(p.barBeat));
        lv2_atom_forge_key(&forge_, w.map(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge_, float(p.beatsPerBar));
        lv2_atom_forge_pop(&forge_, &object);
    }
    lv2_atom_forge_pop(&forge_, &sequence);

    auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(notify_buffer_.data());
    // Before a run, the size of an output atom port tells the plugin how much room it has after
    // the atom header. The zero type shows afterwards whether a sequence was written at all, so an
    // old block's events are not read again.
    notify->atom.type = 0;
    notify->atom.size = uint32_t(kAtomBufferBytes - sizeof(LV2_Atom));
    lilv_instance_connect_port(instance_, kOutLeft, left);
    lilv_instance_connect_port(instance_, kOutRight, right);
    lilv_instance_run(instance_, frames);

    const LV2_URID midiEvent = w.map(LV2_MIDI__MidiEvent), object = w.map(LV2_ATOM__Object),
                   set = w.map(LV2_PATCH__Set), property = w.map(LV2_PATCH__property), value = w.map(LV2_PATCH__value),
                   status = w.map("urn:tabulon:loop-player#status");
    if (notify->atom.type == w.map(LV2_ATOM__Sequence)) {
        LV2_ATOM_SEQUENCE_FOREACH(notify, event) {
            if (event->body.type == midiEvent) {
                const auto* bytes = static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
                // Stamped in stream frames: offset 10 in a block starting at 512 becomes 522. The
                // bytes are copied since the next cycle reuses the buffer.
                midi_.push_back({stream_frame_ + event->time.frames, std::vector<uint8_t>(bytes, bytes + event->body.size)});
            } else if (event->body.type == object) {
                const auto* o = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
                const LV2_Atom *p = nullptr, *v = nullptr;
                // A key the object lacks leaves its pointer null, hence the checks below.
                lv2_atom_object_get(o, property, &p, value, &v, 0);
                if (o->body.otype == set && p != nullptr && reinterpret_cast<const LV2_Atom_URID*>(p)->body == status &&
                    v != nullptr)
                    notices_.emplace_back(static_cast<const char*>(LV2_ATOM_BODY_CONST(v)));
            }
        }
    }
    runJobs();
}

void Instance::workerThread() {
    auto* handle = lilv_instance_get_handle(instance_);
    std::unique_lock lock(worker_lock_);
    for (;;) {
        worker_wake_.wait(lock, [this] { return worker_stop_ || !jobs_.empty(); });
        if (worker_stop_) return;
        std::vector<uint8_t> job = std::move(jobs_.front());
        jobs_.erase(jobs_.begin());
        // Released while the plugin works, because respond takes the same lock from inside work,
        // and schedule must not wait for a long job.
        lock.unlock();
        worker_->work(handle, &Instance::respond, this, uint32_t(job.size()), job.data());
        lock.lock();
    }
}

void Instance::runJobs() {
    if (worker_ == nullptr) return;
    auto* handle = lilv_instance_get_handle(instance_);
    if (threaded_) {
        // Hands over just the answers that are ready, without waiting; later ones go out in a
        // later cycle.
        std::vector<std::vector<uint8_t>> answers;
        {
            std::lock_guard lock(worker_lock_);
            answers.swap(answers_);
        }
        for (const auto& answer : answers) worker_->work_response(handle, uint32_t(answer.size()), answer.data());
        if (worker_->end_run != nullptr) worker_->end_run(handle);
        return;
    }
    // Jobs are swapped out first, since work may append to jobs_ through schedule; the loop
    // repeats until none are left. A job scheduled from work_response waits for the next cycle.
    while (!jobs_.empty()) {
        std::vector<std::vector<uint8_t>> jobs;
        jobs.swap(jobs_);
        for (const auto& job : jobs) worker_->work(handle, &Instance::respond, this, uint32_t(job.size()), job.data());
    }
    for (const auto& answer : answers_) worker_->work_response(handle, uint32_t(answer.size()), answer.data());
    answers_.clear();
    if (worker_->end_run != nullptr) worker_->end_run(handle);
}

// The data is copied because LV2 lets the plugin reuse it once this returns.
LV2_Worker_Status Instance::schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
    auto* bytes = static_cast<const uint8_t*>(data);
    auto* self = static_cast<Instance*>(handle);
    if (!self->threaded_) {
        self->jobs_.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    {
        std::lock_guard lock(self->worker_lock_);
        self->jobs_.emplace_back(bytes, bytes + size);
    }
    self->worker_wake_.notify_one();
    return LV2_WORKER_SUCCESS;
}

// Answers are only queued; runJobs delivers them on the thread that runs the plugin.
LV2_Worker_Status Instance::respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
    auto* bytes = static_cast<const uint8_t*>(data);
    auto* self = static_cast<Instance*>(handle);
    if (self->threaded_) {
        std::lock_guard lock(self->worker_lock_);
        self->answers_.emplace_back(bytes, bytes + size);
    } else {
        self->answers_.emplace_back(bytes, bytes + size);
    }
    return LV2_WORKER_SUCCESS;
}

// No function for reading port values is passed, so the state holds what the plugin itself saves
// and not the controls. The caller frees the result with lilv_state_free.
LilvState* Instance::saveState() {
    const LV2_Feature* features[] = {world_.mapFeature(), nullptr};
    return lilv_state_new_from_instance(world_.plugin(), instance_, world_.uridMap(), nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
}

// Likewise leaves the control ports as they are, there being no function to set them.
void Instance::restoreState(const LilvState* state) {
    const LV2_Feature* features[] = {world_.mapFeature(), nullptr};
    lilv_state_restore(state, instance_, nullptr, nullptr, 0, features);
}

}  // namespace lv2test
