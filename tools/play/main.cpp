// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tabulon-play: plays a rhythm document without the window, through JACK (in time with the
// JACK transport when asked), the sound card or the virtual device, until SIGINT or SIGTERM
// or for a number of seconds. Through JACK, SIGHUP reads the document again and the new mix
// takes over where the loop stands, as an edit in the window does.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "DocumentLoop.h"
#include "clsSongStructure.h"
#include "mixcore.h"

namespace {

// Renders a rhythm document to a loop, hands it to one of two playback paths and sleeps in short
// polls until a signal, the time limit or a lost JACK server ends it. Signal handlers only set
// flags and the main thread does the work, so a reload runs inside the polling of the JACK branch.
// That branch passes the rendered data to the client explicitly, while the other starts the engine
// with bar and beat counts alone.
const char* const kUsage =
    "Usage: tabulon-play [--output jack|soundcard|virtual] [--follow-transport] [--seconds N] IN.tbn\n"
    "\n"
    "Opens the rhythm document IN.tbn as Tabulon opens it and plays its loop, seamlessly,\n"
    "until interrupted (SIGINT, SIGTERM) or for N seconds.\n"
    "\n"
    "  --output jack        the JACK client \"Tabulon\" (ports out_L, out_R, midi_out; the\n"
    "                       audio connected to the first two playback ports); the default\n"
    "  --output soundcard   the default sound card\n"
    "  --output virtual     the virtual device, which plays against the clock without sound\n"
    "  --follow-transport   with JACK: play while the JACK transport rolls, from its bar 1,\n"
    "                       beat 1 and at its tempo (folded by 2 into 80-160 beats per\n"
    "                       minute); without it the loop plays at its own tempo at once\n"
    "  --seconds N          stop after N seconds\n"
    "  --help               show this text\n"
    "\n"
    "Through JACK, SIGHUP reads IN.tbn again: the new loop takes over where the loop\n"
    "stands, crossfaded, without a restart (a document that cannot be read leaves the\n"
    "loop as it was, with a warning).\n"
    "\n"
    "On an error one line on standard error names the problem and the exit status is 1.\n";

// Set by signal handlers and polled by the main thread. A handler can interrupt any code, so it
// does no more than store a flag.
std::atomic<bool> stopRequested{false};
std::atomic<bool> reloadRequested{false};

void requestStop(int) { stopRequested.store(true); }
void requestReload(int) { reloadRequested.store(true); }

int fail(const std::string& problem) {
    std::fprintf(stderr, "tabulon-play: %s\n", problem.c_str());
    return 1;
}

void warn(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "tabulon-play: %s: warning: %s\n", file.c_str(), message.c_str());
}

enum class Output { Jack, SoundCard, Virtual };

// Waits for a stop request, the time limit or, with check, until check says to end.
template <typename Check>
bool waitUntilDone(double seconds, Check check) {
    const auto start = std::chrono::steady_clock::now();
    while (!stopRequested.load()) {
        // A limit of 0, the default, means none. The time is looked at between sleeps of 20 ms, so
        // a limit of 2.5 seconds ends a little after 2.5, and later still if check itself takes
        // long.
        if (seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
            return true;
        if (!check()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Output output = Output::Jack;
    bool follow = false;
    double seconds = 0;
    std::string document;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the value, so that the loop does not read it again as an option or a
        // document. Returns false when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--output") {
            if (!value(v)) return fail("--output needs jack, soundcard or virtual");
            if (v == "jack") output = Output::Jack;
            else if (v == "soundcard") output = Output::SoundCard;
            else if (v == "virtual") output = Output::Virtual;
            else return fail("unknown output " + v + " (jack, soundcard or virtual)");
        } else if (arg == "--follow-transport") {
            follow = true;
        } else if (arg == "--seconds") {
            char* end = nullptr;
            // The comma expression parses before it tests: "abc" leaves end at the start and "5s"
            // leaves it on the s, so both are refused. Writing !(seconds > 0) refuses NaN as well
            // as zero and negative numbers.
            if (!value(v) || (seconds = std::strtod(v.c_str(), &end), end == v.c_str() || *end != '\0') ||
                !(seconds > 0))
                return fail("--seconds needs a positive number");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg + " (see tabulon-play --help)");
        } else if (document.empty()) {
            document = arg;
        } else {
            return fail("only one rhythm document can be played");
        }
    }
    if (document.empty()) return fail("no rhythm document given (see tabulon-play --help)");
    // Judged after the loop, so that --follow-transport and --output may come in either order.
    if (follow && output != Output::Jack) return fail("--follow-transport needs --output jack");

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // Without JACK nothing polls the reload flag, so SIGHUP stops the program there instead.
    std::signal(SIGHUP, output == Output::Jack ? requestReload : requestStop);

    tabulon::clsSongStructure song;  // holds the engine's loop while it plays
    tabulon::DocumentLoop loop;
    try {
        loop = tabulon::renderDocumentLoop(document, song, warn);
    } catch (const tabulon::RenderError& e) {
        // RenderError carries the name of the file it concerns; the handler below has only the
        // document's name to offer.
        return fail(e.file() + ": " + e.what());
    } catch (const std::exception& e) {
        return fail(document + ": " + e.what());
    }

    if (output == Output::Jack) {
        if (jackout_open(1) != 0) return fail(std::string("JACK: ") + jackout_error());
        jackout_follow(follow ? 1 : 0, 0);
        if (jackout_set_loop(loop.values.data(), loop.frames, loop.beats, loop.tempo, loop.midi.data(),
                             int32_t(loop.midi.size())) != 0) {
            jackout_close();
            return fail("JACK: the loop could not be handed to the client");
        }
        jackout_play(1);
        std::printf("Playing %s through JACK at %d Hz%s.\n", document.c_str(), jackout_sample_rate(),
                    follow ? ", following the transport" : "");
        std::fflush(stdout);
        bool lost = false;
        waitUntilDone(seconds, [&] {
            // Clearing the flag before rendering means that a SIGHUP arriving during the render
            // brings another reload at the next poll, while several before one poll count as one.
            if (reloadRequested.exchange(false)) {
                try {
                    // The render runs on the polling thread, so a stop request or the time limit
                    // waits until it is done. If it throws, jackout_set_loop is not reached and
                    // the catch only warns, so polling goes on.
                    const tabulon::DocumentLoop fresh = tabulon::renderDocumentLoop(document, song, warn);
                    if (jackout_set_loop(fresh.values.data(), fresh.frames, fresh.beats, fresh.tempo, fresh.midi.data(),
                                         int32_t(fresh.midi.size())) != 0)
                        warn(document, "the new loop could not be handed to the client");
                    else
                        std::printf("Reloaded %s.\n", document.c_str());
                    std::fflush(stdout);
                } catch (const std::exception& e) {
                    warn(document, std::string("not reloaded: ") + e.what());
                }
            }
            mixcore_jack_status status{};
            jackout_status(&status);
            // Kept outside the lambda because the result of waitUntilDone is not used here; lost
            // decides the exit status after the client is closed.
            lost = status.server_lost != 0;
            return !lost;
        });
        mixcore_jack_status status{};
        jackout_status(&status);
        jackout_close();
        if (status.xruns > 0) std::fprintf(stderr, "tabulon-play: %llu xruns\n", (unsigned long long)status.xruns);
        if (lost) return fail("JACK: the server went away");
        return 0;
    }

    // The engine picks its device by this variable, so it is set before play_start; the final 1
    // replaces a value inherited from the caller.
    setenv("MIXCORE_AUDIO", output == Output::Virtual ? "virtual" : "default", 1);
    if (play_start(loop.bars, loop.beatsPerBar) != 0) return fail("the sound output could not be opened");
    waitUntilDone(seconds, [] { return true; });
    play_stop();
    dll_signoff();
    return 0;
}
