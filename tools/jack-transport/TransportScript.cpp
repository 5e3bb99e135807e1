// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// jack-transport-script: drives the JACK transport from a script on standard input, as the
// transport master of a sequencer would, for the JACK timing checks. It is the timebase
// master: every period it gives the bar, beat and tick of the transport's frame at the
// current tempo, counted from frame 0 (4 beats a bar, 1920 ticks a beat).
//
// Commands, one a line: "tempo BPM", "locate FRAME", "play", "stop", "sleep SECONDS",
// "wait-rolling" (until the transport rolls), "quit". Errors: one line, exit status 1.
#include <jack/jack.h>
#include <jack/transport.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr double kBeatsPerBar = 4, kTicksPerBeat = 1920;

std::atomic<double> tempo{120.0};

// Bar, beat and tick of the frame at the current tempo, beats counted from frame 0.
void timebase(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void*) {
    const double bpm = tempo.load(std::memory_order_relaxed);
    const double beats = double(pos->frame) * bpm / 60.0 / double(pos->frame_rate);
    const double wholeBeats = std::floor(beats);
    pos->valid = jack_position_bits_t(pos->valid | JackPositionBBT);
    pos->beats_per_minute = bpm;
    pos->beats_per_bar = float(kBeatsPerBar);
    pos->beat_type = 4;
    pos->ticks_per_beat = kTicksPerBeat;
    pos->bar = int32_t(wholeBeats / kBeatsPerBar) + 1;
    pos->beat = int32_t(wholeBeats - double(pos->bar - 1) * kBeatsPerBar) + 1;
    pos->tick = int32_t((beats - wholeBeats) * kTicksPerBeat);
    pos->bar_start_tick = double(pos->bar - 1) * kBeatsPerBar * kTicksPerBeat;
}

int fail(const std::string& problem) {
    std::fprintf(stderr, "jack-transport-script: %s\n", problem.c_str());
    return 1;
}

}  // namespace

int main() {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("transport-script", JackNoStartServer, &status);
    if (client == nullptr) return fail("no JACK server is running");
    if (jack_set_timebase_callback(client, 0, timebase, nullptr) != 0 || jack_activate(client) != 0) {
        jack_client_close(client);
        return fail("could not become the timebase master");
    }
    int result = 0;
    std::string line;
    while (result == 0 && std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#') continue;
        if (command == "tempo") {
            double bpm = 0;
            if (!(words >> bpm) || !(bpm > 0)) result = fail("tempo needs beats per minute");
            else tempo.store(bpm);
        } else if (command == "locate") {
            long long frame = -1;
            if (!(words >> frame) || frame < 0) result = fail("locate needs a frame");
            else jack_transport_locate(client, jack_nframes_t(frame));
        } else if (command == "play") {
            jack_transport_start(client);
        } else if (command == "stop") {
            jack_transport_stop(client);
        } else if (command == "sleep") {
            double seconds = 0;
            if (!(words >> seconds) || seconds < 0) result = fail("sleep needs seconds");
            else std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        } else if (command == "wait-rolling") {
            for (int i = 0; i < 500 && jack_transport_query(client, nullptr) != JackTransportRolling; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } else if (command == "quit") {
            break;
        } else {
            result = fail("unknown command " + command);
        }
    }
    jack_release_timebase(client);
    jack_client_close(client);
    return result;
}
