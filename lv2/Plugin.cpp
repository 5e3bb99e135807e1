// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 plugin "Tabulon Loop Player": an instrument that plays a rhythm document's loop in
// time with the host. run() only reads the host's events, plays the loop it was handed and
// writes notes and notices; documents are read and rendered by the worker, which hands a
// finished loop over through one atomic pointer and frees the loops run() let go.
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "LoopPlayback.h"
#include "RhythmLoader.h"

namespace tabulon_lv2 {
namespace {

// Connects the loop playback to an LV2 host through one Player per instance. A path arrives as a
// patch message in run(), goes to the worker as a job and is read and rendered there; the finished
// loop comes back through incoming_, the texts for the host through answer(). After each half
// second of played frames run() also asks the worker to look at the file again. The path, the
// document and the file's stamp are shared by the worker, save() and restore() under
// document_lock_, which run() does not take. The C functions at the end forward the host's calls
// to the Player.
#define TABULON_PLAYER_URI "urn:tabulon:loop-player"

// The host connects ports by these numbers, so their order must match the port indices in the
// plugin's Turtle description.
enum Port : uint32_t { kOutLeft, kOutRight, kControl, kNotify, kGain, kWhenStopped, kTempoFold, kMidiOut };

// How often the worker looks whether the document changed on disk.
constexpr double kPollSeconds = 0.5;
// Hosts round their beats to a tick; this covers the finest in use and float rounding.
constexpr double kHostBeatResolution = 1.0 / 1920.0;
// Bounds both a path sent to the worker and a text kept for the host, so that run() can use fixed
// buffers.
constexpr size_t kTextBytes = 4096;

struct Uris {
    LV2_URID atom_Path, atom_String, atom_URID, atom_Chunk, atom_Object, atom_Blank, atom_Float, atom_Double, atom_Int,
        atom_Long, atom_Sequence, midi_Event, patch_Set, patch_Get, patch_property, patch_value, time_Position,
        time_bar, time_barBeat, time_beatsPerBar, time_beatsPerMinute, time_speed, time_frame, time_beat, rhythm,
        status, document;

    // All URIs are mapped once, when the player is built, so that run() only compares integers.
    explicit Uris(LV2_URID_Map* map) {
        auto m = [map](const char* uri) { return map->map(map->handle, uri); };
        atom_Path = m(LV2_ATOM__Path);
        atom_String = m(LV2_ATOM__String);
        atom_URID = m(LV2_ATOM__URID);
        atom_Chunk = m(LV2_ATOM__Chunk);
        atom_Object = m(LV2_ATOM__Object);
        atom_Blank = m(LV2_ATOM__Blank);
        atom_Float = m(LV2_ATOM__Float);
        atom_Double = m(LV2_ATOM__Double);
        atom_Int = m(LV2_ATOM__Int);
        atom_Long = m(LV2_ATOM__Long);
        atom_Sequence = m(LV2_ATOM__Sequence);
        midi_Event = m(LV2_MIDI__MidiEvent);
        patch_Set = m(LV2_PATCH__Set);
        patch_Get = m(LV2_PATCH__Get);
        patch_property = m(LV2_PATCH__property);
        patch_value = m(LV2_PATCH__value);
        time_Position = m(LV2_TIME__Position);
        time_bar = m(LV2_TIME__bar);
        time_barBeat = m(LV2_TIME__barBeat);
        time_beatsPerBar = m(LV2_TIME__beatsPerBar);
        time_beatsPerMinute = m(LV2_TIME__beatsPerMinute);
        time_speed = m(LV2_TIME__speed);
        time_frame = m(LV2_TIME__frame);
        time_beat = m(LV2_TIME__beat);
        rhythm = m(TABULON_PLAYER_URI "#rhythm");
        status = m(TABULON_PLAYER_URI "#status");
        document = m(TABULON_PLAYER_URI "#document");
    }
};

// What run() asks of the worker, and what the worker answers.
enum class Job : uint32_t { Load, Poll };
// The kind opens the worker's message and the text follows without a terminating zero; its length
// is the rest of the message.
enum class Answer : uint32_t { Notice, Rhythm };

// A text for run() to send at its next cycle, kept in a fixed buffer.
struct PendingText {
    char text[kTextBytes] = {};
    uint32_t size = 0;  // without the terminating zero
    bool pending = false;

    // A longer text is cut to 4095 bytes to leave room for the zero. A text still waiting is
    // replaced, so only the latest one is sent.
    void set(const char* from, size_t length) {
        size = uint32_t(std::min(length, kTextBytes - 1));
        std::memcpy(text, from, size);
        text[size] = '\0';
        pending = true;
    }
};

// Appends MIDI events to the notify sequence that run() has open. It must be used only between the
// sequence's head and its pop, with frames that never go back.
class MidiForge final : public MidiSink {
public:
    MidiForge(LV2_Atom_Forge& forge, LV2_URID type) : forge_(forge), type_(type) {}
    void message(uint32_t frame, const uint8_t* bytes, uint32_t size) override {
        if (!room_) return;
        // An event is a time stamp, an atom header and the body, in this order. The forge returns
        // 0 when the buffer is full, and the && chain then skips the remaining parts.
        room_ = lv2_atom_forge_frame_time(&forge_, frame) != 0 && lv2_atom_forge_atom(&forge_, size, type_) != 0 &&
                lv2_atom_forge_write(&forge_, bytes, size) != 0;
    }

private:
    LV2_Atom_Forge& forge_;
    LV2_URID type_;
    // Once a write fails, the later messages of this cycle are dropped; run() makes a new
    // MidiForge, and so a fresh flag, each cycle.
    bool room_ = true;
};

// Hosts differ in the number type they send, so four are accepted. On false, value may still have
// been written (an infinite float, for example) and must not be used.
bool numberOf(const Uris& u, const LV2_Atom* atom, double& value) {
    if (atom == nullptr) return false;
    if (atom->type == u.atom_Float) value = ((const LV2_Atom_Float*)atom)->body;
    else if (atom->type == u.atom_Double) value = ((const LV2_Atom_Double*)atom)->body;
    else if (atom->type == u.atom_Int) value = ((const LV2_Atom_Int*)atom)->body;
    else if (atom->type == u.atom_Long) value = double(((const LV2_Atom_Long*)atom)->body);
    else return false;
    return std::isfinite(value);
}

// Its methods run on different threads: run() and answer() in the audio context, work() on the
// worker's thread, save() and restore() where the host calls them. Members are grouped below by
// who may touch them.
class Player {
public:
    // playback_ keeps a reference to retired_, which is therefore declared before it: built
    // earlier and destroyed later.
    Player(double rate, LV2_URID_Map* map, LV2_Worker_Schedule* schedule)
        : rate_(rate), schedule_(schedule), uris_(map), playback_(rate, retired_) {
        lv2_atom_forge_init(&forge_, map);
        // Until the host sends a position, playback starts from the defaults with only the sample
        // rate filled in.
        studio::HostPosition start;
        start.sample_rate = rate;
        host_.given(start);
    }
    ~Player() {
        // A loop handed over but never taken by run() still belongs to incoming_; the loops in use
        // are deleted by playback_'s own destructor.
        delete incoming_.exchange(nullptr);
        retired_.freeAll();
    }

    // Only stores the pointers; the data behind them is read or written in run(). The two audio
    // outputs must be connected by then, while the other ports are checked for null.
    void connect(uint32_t port, void* data) {
        switch (port) {
        case kOutLeft: left_ = static_cast<float*>(data); break;
        case kOutRight: right_ = static_cast<float*>(data); break;
        case kControl: control_ = static_cast<const LV2_Atom_Sequence*>(data); break;
        case kNotify: notify_ = static_cast<LV2_Atom_Sequence*>(data); break;
        case kGain: gain_ = static_cast<const float*>(data); break;
        case kWhenStopped: when_stopped_ = static_cast<const float*>(data); break;
        case kTempoFold: tempo_fold_ = static_cast<const float*>(data); break;
        case kMidiOut: midi_out_ = static_cast<const float*>(data); break;
        default: break;
        }
    }

    void run(uint32_t frames);
    LV2_Worker_Status work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle, uint32_t size,
                           const void* data);
    LV2_Worker_Status answer(uint32_t size, const void* data);
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_Feature* const* features);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                             const LV2_Feature* const* features);

private:
    void readEvent(const LV2_Atom_Event* event);
    void readPosition(const LV2_Atom_Object* object);
    void sendText(LV2_URID property, LV2_URID type, const PendingText& text);
    // Worker side: the document at path read and handed over, or the reason why not.
    void load(const std::string& path, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle);
    void handOver(LoadedRhythm& loaded, const std::string& path, const FileStamp& stamp);

    const double rate_;
    LV2_Worker_Schedule* schedule_;
    const Uris uris_;
    LV2_Atom_Forge forge_{};

    float* left_ = nullptr;
    float* right_ = nullptr;
    const LV2_Atom_Sequence* control_ = nullptr;
    LV2_Atom_Sequence* notify_ = nullptr;
    const float* gain_ = nullptr;
    const float* when_stopped_ = nullptr;
    const float* tempo_fold_ = nullptr;
    const float* midi_out_ = nullptr;

    // Shared between the worker (or restore) and run().
    RetiredLoops retired_;
    // Holds at most one finished loop. Whoever exchanges the pointer out owns the loop: run()
    // passes it to playback_, handOver() deletes the one it replaces.
    std::atomic<studio::PreparedLoop*> incoming_{nullptr};

    // run()'s own.
    LoopPlayback playback_;
    HostTransport host_;
    // Counted in frames, not in wall time, so a faster than real time export polls more often by
    // the clock.
    double frames_since_poll_ = 0;
    PendingText notice_, rhythm_path_;

    // The worker's (and the state functions'): the document and how its file looked.
    std::mutex document_lock_;
    // The path last asked for, kept also when its document could not be read, so that polls go on
    // watching it.
    std::string path_;
    // The bytes save() stores with the session. A failed load leaves them as they were.
    std::vector<uint8_t> document_;
    FileStamp stamp_;
    std::string reported_;  // the last problem reported, so a poll does not repeat it
};

// One cycle: take a waiting loop, open the notify sequence, send waiting texts, read the controls,
// then play up to each event in turn and on to the end.
void Player::run(uint32_t frames) {
    // While a crossfade runs or no slot is free, the loop stays in incoming_ and is tried again
    // next cycle. Only run() empties the pointer, so the exchange cannot give null after this
    // test.
    if (incoming_.load(std::memory_order_acquire) != nullptr && playback_.canTake())
        playback_.offer(incoming_.exchange(nullptr, std::memory_order_acq_rel));

    // On entry the host has put the capacity of an output atom port in atom.size; it is read
    // before the forge writes its own header over it.
    const bool forging = notify_ != nullptr && notify_->atom.size >= sizeof(LV2_Atom_Sequence_Body);
    LV2_Atom_Forge_Frame sequence{};
    if (forging) {
        lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(notify_), notify_->atom.size);
        lv2_atom_forge_sequence_head(&forge_, &sequence, 0);
        // The texts carry frame 0 and so come before any note, as a sequence must be in time
        // order. Without a usable notify buffer they stay pending.
        if (rhythm_path_.pending) sendText(uris_.rhythm, uris_.atom_Path, rhythm_path_);
        if (notice_.pending) sendText(uris_.status, uris_.atom_String, notice_);
        rhythm_path_.pending = notice_.pending = false;
    }

    const float db = gain_ != nullptr ? *gain_ : 0.0f;
    // From -60 dB down the output is silent, and the negated test sends NaN there too. Above that,
    // 0 dB gives 1.0, -20 dB gives 0.1, and 12 dB is the ceiling.
    const float gain = !(db > -60.0f) ? 0.0f : float(std::pow(10.0, std::min(db, 12.0f) / 20.0));
    playback_.setKeepLoopingWhenStopped(when_stopped_ != nullptr && *when_stopped_ >= 0.5f);
    const int fold = tempo_fold_ != nullptr ? int(std::lround(*tempo_fold_)) : 0;
    // Port values 1, 2 and 3 choose the factors 0.5, 1 and 2; any other value passes 0.
    playback_.setFoldChoice(fold == 1 ? 0.5 : fold == 2 ? 1.0 : fold == 3 ? 2.0 : 0.0);
    MidiForge midi(forge_, uris_.midi_Event);
    // Notes need the open sequence, so without one they are off whatever the port says.
    MidiSink* notes = forging && midi_out_ != nullptr && *midi_out_ >= 0.5f ? &midi : nullptr;

    uint32_t done = 0;
    if (control_ != nullptr) {
        LV2_ATOM_SEQUENCE_FOREACH(control_, event) {
            // Keeps the pieces in order and inside the buffers: in a cycle of 256 frames an event
            // stamped 300 counts as 256, and one stamped before the frames already played counts
            // as done.
            const uint32_t at = uint32_t(std::clamp<int64_t>(event->time.frames, done, frames));
            playback_.render(host_, done, at, gain, left_, right_, notes);
            done = at;
            // Read after the frames before it are played, so a new position takes effect at the
            // event's own frame.
            readEvent(event);
        }
    }
    playback_.render(host_, done, frames, gain, left_, right_, notes);
    // Closes the sequence only now, since render() was adding MIDI events to it.
    if (forging) lv2_atom_forge_pop(&forge_, &sequence);

    frames_since_poll_ += frames;
    // At 48000 Hz this is reached after 24000 frames. It is tested once per cycle, so a poll falls
    // at the end of a cycle.
    if (frames_since_poll_ >= kPollSeconds * rate_) {
        frames_since_poll_ = 0;
        const Job job = Job::Poll;
        schedule_->schedule_work(schedule_->handle, sizeof job, &job);
    }
}

// Writes a patch:Set object with the property's URID and the text as its value, the same form
// readEvent() accepts for the rhythm.
void Player::sendText(LV2_URID property, LV2_URID type, const PendingText& text) {
    LV2_Atom_Forge_Frame object{};
    if (lv2_atom_forge_frame_time(&forge_, 0) == 0 || lv2_atom_forge_object(&forge_, &object, 0, uris_.patch_Set) == 0)
        return;
    lv2_atom_forge_key(&forge_, uris_.patch_property);
    lv2_atom_forge_urid(&forge_, property);
    lv2_atom_forge_key(&forge_, uris_.patch_value);
    // The size leaves out the terminating zero, which the forge adds itself.
    lv2_atom_forge_typed_string(&forge_, type, text.text, text.size);
    lv2_atom_forge_pop(&forge_, &object);
}

void Player::readEvent(const LV2_Atom_Event* event) {
    // Blank is an older atom type for objects with the same layout, so both are read alike.
    if (event->body.type != uris_.atom_Object && event->body.type != uris_.atom_Blank) return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
    if (object->body.otype == uris_.time_Position) {
        readPosition(object);
    } else if (object->body.otype == uris_.patch_Set) {
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        // Keys missing from the object leave their pointers untouched, hence the null values
        // above. The final 0 ends the argument list.
        lv2_atom_object_get(object, uris_.patch_property, &property, uris_.patch_value, &value, 0);
        if (property == nullptr || property->type != uris_.atom_URID ||
            reinterpret_cast<const LV2_Atom_URID*>(property)->body != uris_.rhythm)
            return;
        // The size limit keeps the copy below inside job, which has room for the kind, kTextBytes
        // and one more zero.
        if (value == nullptr || (value->type != uris_.atom_Path && value->type != uris_.atom_String) ||
            value->size == 0 || value->size > kTextBytes)
            return;
        // The job: its kind, then the path with its terminating zero.
        alignas(8) uint8_t job[sizeof(Job) + kTextBytes + 1];
        const Job kind = Job::Load;
        std::memcpy(job, &kind, sizeof kind);
        std::memcpy(job + sizeof kind, LV2_ATOM_BODY_CONST(value), value->size);
        job[sizeof kind + value->size] = 0;
        // A 7-byte value makes a job of 4 + 7 + 1 = 12 bytes. If the value already ends in a zero,
        // the extra one changes nothing, as work() stops at the first.
        schedule_->schedule_work(schedule_->handle, uint32_t(sizeof kind + value->size + 1), job);
    } else if (object->body.otype == uris_.patch_Get) {
        // The current rhythm is sent again at the next cycle.
        if (rhythm_path_.size > 0) rhythm_path_.pending = true;
    }
}

void Player::readPosition(const LV2_Atom_Object* object) {
    const LV2_Atom *bar = nullptr, *barBeat = nullptr, *beatsPerBar = nullptr, *bpm = nullptr, *speed = nullptr,
                   *frame = nullptr, *beat = nullptr;
    lv2_atom_object_get(object, uris_.time_bar, &bar, uris_.time_barBeat, &barBeat, uris_.time_beatsPerBar,
                        &beatsPerBar, uris_.time_beatsPerMinute, &bpm, uris_.time_speed, &speed, uris_.time_frame,
                        &frame, uris_.time_beat, &beat, 0);
    // Starts from the position reached so far, so speed, frame and tempo keep their values when
    // the host leaves them out.
    studio::HostPosition position = host_.now;
    position.sample_rate = rate_;
    double value = 0;
    if (numberOf(uris_, speed, value)) position.rolling = value != 0.0;
    if (numberOf(uris_, frame, value)) position.frame = int64_t(value);
    if (numberOf(uris_, bpm, value)) position.beats_per_minute = value;
    double barValue = 0, barBeatValue = 0, perBar = 0;
    // Bar and beat in the bar are preferred when all three numbers are there; time:beat is the
    // second choice.
    if (numberOf(uris_, bar, barValue) && numberOf(uris_, barBeat, barBeatValue) &&
        numberOf(uris_, beatsPerBar, perBar) && perBar > 0.0) {
        position.has_beats = true;
        // Bar 2 of 4 beats each, at beat 1.5 in the bar, is beat 2 * 4 + 1.5 = 9.5, as bars count
        // from 0.
        position.beats = barValue * perBar + barBeatValue;
        position.beat_resolution = kHostBeatResolution;
    } else if (numberOf(uris_, beat, value)) {
        position.has_beats = true;
        position.beats = value;
        position.beat_resolution = kHostBeatResolution;
    } else {
        // Unlike the other fields, beats do not carry over: without them in this message the old
        // ones are marked as not given.
        position.has_beats = false;
    }
    // Makes this position the new origin from which step() counts frames and beats.
    host_.given(position);
}

LV2_Worker_Status Player::work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle, uint32_t size,
                               const void* data) {
    // Each job, polls included, first frees the loops the audio thread let go, which empties the
    // slots canTake() looks at.
    retired_.freeAll();
    if (size < sizeof(Job)) return LV2_WORKER_ERR_UNKNOWN;
    Job job;
    std::memcpy(&job, data, sizeof job);
    if (job == Job::Load) {
        const char* text = static_cast<const char*>(data) + sizeof job;
        // strnlen keeps the read inside the job even if no zero is found.
        load(std::string(text, strnlen(text, size - sizeof job)), respond, handle);
        return LV2_WORKER_SUCCESS;
    }
    std::string path;
    FileStamp known;
    {
        // Copied under the lock and used outside it, so the file is not looked at while save()
        // waits.
        std::lock_guard lock(document_lock_);
        path = path_;
        known = stamp_;
    }
    // An unchanged stamp ends the poll without reading the file.
    if (path.empty() || stampOf(path) == known) return LV2_WORKER_SUCCESS;
    load(path, respond, handle);
    return LV2_WORKER_SUCCESS;
}

// Serves both a path the host set and a poll that found a change. Reading and rendering happen
// without the lock, which is then taken only to record the outcome.
void Player::load(const std::string& path, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle) {
    // The stamp before the read: a save during it is seen at the next poll.
    const FileStamp stamp = stampOf(path);
    LoadedRhythm loaded = loadRhythmFile(path, rate_);
    std::string problem;
    {
        std::lock_guard lock(document_lock_);
        if (loaded.loop) {
            // After a good load the same problem is news again if it returns.
            reported_.clear();
        } else {
            // Polls keep the last good rhythm and say what is wrong once per state of the file.
            problem = loaded.error + (document_.empty() ? "" : "; the last good rhythm plays on");
            // An empty problem means that nothing is sent below.
            if (problem == reported_) problem.clear();
            else reported_ = problem;
        }
        // Recorded after a failure too: the stamp stops the next poll from reading the same bad
        // file again, and a later save of the file changes it and brings a new try.
        path_ = path;
        stamp_ = stamp;
    }
    // Builds the message that answer() takes apart: the kind's bytes, then the text.
    auto reply = [&](Answer kind, const std::string& text) {
        std::vector<uint8_t> message(sizeof kind + text.size());
        std::memcpy(message.data(), &kind, sizeof kind);
        std::memcpy(message.data() + sizeof kind, text.data(), text.size());
        respond(handle, uint32_t(message.size()), message.data());
    };
    if (loaded.loop) {
        // The loop is handed over before the replies, so the host is not told of a rhythm that
        // run() cannot get yet.
        handOver(loaded, path, stamp);
        reply(Answer::Rhythm, path);
        reply(Answer::Notice, "playing " + path);
    } else if (!problem.empty()) {
        reply(Answer::Notice, problem);
    }
}

// Called by the worker and by restore(), only when loaded.loop is set; it leaves loaded without
// its loop and document. The lock covers the strings and bytes, the atomic exchange the loop, so
// run() never waits.
void Player::handOver(LoadedRhythm& loaded, const std::string& path, const FileStamp& stamp) {
    {
        std::lock_guard lock(document_lock_);
        path_ = path;
        stamp_ = stamp;
        document_ = std::move(loaded.document);
    }
    // A loop handed over before and not taken yet is no longer wanted.
    delete incoming_.exchange(loaded.loop.release(), std::memory_order_acq_rel);
}

// The host calls this in the context of run(), so the texts need no lock, and set() copies into
// fixed buffers without allocating.
LV2_Worker_Status Player::answer(uint32_t size, const void* data) {
    if (size < sizeof(Answer)) return LV2_WORKER_ERR_UNKNOWN;
    Answer kind;
    std::memcpy(&kind, data, sizeof kind);
    const char* text = static_cast<const char*>(data) + sizeof kind;
    (kind == Answer::Rhythm ? rhythm_path_ : notice_).set(text, size - sizeof kind);
    return LV2_WORKER_SUCCESS;
}

LV2_State_Status Player::save(LV2_State_Store_Function store, LV2_State_Handle handle,
                              const LV2_Feature* const* features) {
    // Held to the end, so that the path and the document stored together are not changed by the
    // worker in between.
    std::lock_guard lock(document_lock_);
    // Without a path nothing is stored, and restore() then leaves the player as it is.
    if (path_.empty()) return LV2_STATE_SUCCESS;
    const LV2_State_Map_Path* mapPath = nullptr;
    const LV2_State_Free_Path* freePath = nullptr;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_STATE__mapPath) == 0)
            mapPath = static_cast<const LV2_State_Map_Path*>(features[i]->data);
        else if (std::strcmp(features[i]->URI, LV2_STATE__freePath) == 0)
            freePath = static_cast<const LV2_State_Free_Path*>(features[i]->data);
    }
    // The host may turn the path into one that still works when the session is moved; without the
    // feature the path is stored as it is.
    char* abstract = mapPath != nullptr ? mapPath->abstract_path(mapPath->handle, path_.c_str()) : nullptr;
    const std::string stored = abstract != nullptr ? abstract : path_;
    if (abstract != nullptr) {
        // The mapped string belongs to the caller: it goes back through the host's function if
        // there is one, else to free().
        if (freePath != nullptr) freePath->free_path(freePath->handle, abstract);
        else std::free(abstract);
    }
    // The stored size counts the terminating zero.
    store(handle, uris_.rhythm, stored.c_str(), stored.size() + 1, uris_.atom_Path,
          LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    // The document itself goes along, so the session can play even if its file is gone.
    if (!document_.empty())
        store(handle, uris_.document, document_.data(), document_.size(), uris_.atom_Chunk,
              LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    return LV2_STATE_SUCCESS;
}

// Loads on the calling thread instead of through the worker, so the loop is already in incoming_
// when this returns.
LV2_State_Status Player::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                 const LV2_Feature* const* features) {
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* stored = retrieve(handle, uris_.rhythm, &size, &type, &flags);
    if (stored == nullptr || size == 0) return LV2_STATE_SUCCESS;
    // Bounded by size, in case the stored value has no terminating zero.
    std::string path(static_cast<const char*>(stored), strnlen(static_cast<const char*>(stored), size));
    const LV2_State_Map_Path* mapPath = nullptr;
    const LV2_State_Free_Path* freePath = nullptr;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_STATE__mapPath) == 0)
            mapPath = static_cast<const LV2_State_Map_Path*>(features[i]->data);
        else if (std::strcmp(features[i]->URI, LV2_STATE__freePath) == 0)
            freePath = static_cast<const LV2_State_Free_Path*>(features[i]->data);
    }
    if (mapPath != nullptr) {
        // A null result keeps the stored path.
        if (char* absolute = mapPath->absolute_path(mapPath->handle, path.c_str())) {
            path = absolute;
            if (freePath != nullptr) freePath->free_path(freePath->handle, absolute);
            else std::free(absolute);
        }
    }
    std::vector<uint8_t> saved;
    // The second retrieve overwrites size, which is why the path was copied out first.
    if (const void* bytes = retrieve(handle, uris_.document, &size, &type, &flags))
        saved.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);

    // The file where it was, else the document saved with the session.
    const FileStamp stamp = stampOf(path);
    LoadedRhythm loaded = loadRhythmFile(path, rate_);
    // The path stays that of the missing or unreadable file, so a later poll loads the file once
    // its stamp changes.
    if (!loaded.loop && !saved.empty()) loaded = loadRhythmBytes(saved, rate_);
    // Restore runs while run() does not, so the texts for the host can be set here.
    if (loaded.loop) {
        handOver(loaded, path, stamp);
        rhythm_path_.set(path.data(), path.size());
        const std::string notice = "playing " + path;
        notice_.set(notice.data(), notice.size());
        return LV2_STATE_SUCCESS;
    }
    {
        std::lock_guard lock(document_lock_);
        path_ = path;
        stamp_ = stamp;
        // Neither source gave a loop, yet the saved bytes are kept so that the next save() stores
        // them again.
        document_ = std::move(saved);
        reported_ = loaded.error;
    }
    notice_.set(loaded.error.data(), loaded.error.size());
    return LV2_STATE_SUCCESS;
}

// The C entry points: no exception crosses them.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    // Both features are required: URIDs to read any event, and the worker because run() schedules
    // jobs without a null test.
    LV2_URID_Map* map = nullptr;
    LV2_Worker_Schedule* schedule = nullptr;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) map = static_cast<LV2_URID_Map*>(features[i]->data);
        else if (std::strcmp(features[i]->URI, LV2_WORKER__schedule) == 0)
            schedule = static_cast<LV2_Worker_Schedule*>(features[i]->data);
    }
    // Written as a negation so that a NaN rate is refused as well.
    if (map == nullptr || schedule == nullptr || !(rate > 0.0)) return nullptr;
    try {
        return new Player(rate, map, schedule);
    } catch (...) {
        return nullptr;
    }
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) { static_cast<Player*>(instance)->connect(port, data); }
void activate(LV2_Handle) {}
void runPlayer(LV2_Handle instance, uint32_t frames) { static_cast<Player*>(instance)->run(frames); }
void deactivate(LV2_Handle) {}
// Ends the player instantiate() made; the host must have stopped its calls to run() and the worker
// by now.
void cleanup(LV2_Handle instance) { delete static_cast<Player*>(instance); }

LV2_Worker_Status workFor(LV2_Handle instance, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                          uint32_t size, const void* data) {
    // Loading can throw, for example when memory runs out; the host gets an error status instead.
    try {
        return static_cast<Player*>(instance)->work(respond, handle, size, data);
    } catch (...) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
}

LV2_Worker_Status workResponse(LV2_Handle instance, uint32_t size, const void* data) {
    // No try block here: answer() only copies bytes into fixed buffers.
    return static_cast<Player*>(instance)->answer(size, data);
}

LV2_State_Status saveState(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                           const LV2_Feature* const* features) {
    try {
        return static_cast<Player*>(instance)->save(store, handle, features);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status restoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                              uint32_t, const LV2_Feature* const* features) {
    try {
        return static_cast<Player*>(instance)->restore(retrieve, handle, features);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

// The host asks by URI and keeps the returned pointer, so the tables are static. The null in the
// worker's table is the optional end_run callback.
const void* extensionData(const char* uri) {
    static const LV2_Worker_Interface worker = {workFor, workResponse, nullptr};
    static const LV2_State_Interface state = {saveState, restoreState};
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    return nullptr;
}

const LV2_Descriptor descriptor = {TABULON_PLAYER_URI, instantiate, connectPort, activate, runPlayer,
                                   deactivate,         cleanup,     extensionData};

}  // namespace
}  // namespace tabulon_lv2

// Hosts count the index up from 0 until they get null, so this library offers one plugin.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &tabulon_lv2::descriptor : nullptr;
}
