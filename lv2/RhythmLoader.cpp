// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RhythmLoader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/CircularResampler.h"
#include "DocumentLoop.h"
#include "clsSongStructure.h"

namespace tabulon_lv2 {

namespace {

// The source rate renderAt gives the resampler: at this rate 88200 frames last two seconds.
constexpr double kRenderRate = 44100.0;

// The engine's one global state.
std::mutex& engineLock() {
    // A function-local static is built on the first call, and C++ makes that safe when two threads
    // arrive together.
    static std::mutex lock;
    return lock;
}

// loadRhythmBytes cuts this prefix off again by its length, so the path and the two characters
// after it must stay at the front.
std::string reasonOf(const std::string& path, const std::string& why) { return path + ": " + why; }

LoadedRhythm renderAt(const std::string& path, double sampleRate) {
    LoadedRhythm result;
    try {
        tabulon::DocumentLoop loop;
        {
            // The song is declared after the lock and so destroyed before it is released: its
            // whole life falls under the lock. Converting and resampling below work on local data
            // and don't hold up other renders.
            std::lock_guard lock(engineLock());
            tabulon::clsSongStructure song;
            loop = tabulon::renderDocumentLoop(path, song);
        }
        // Written as a negated comparison so that a NaN beat count is refused along with zero and
        // negative ones.
        if (loop.frames <= 0 || !(loop.beats > 0.0)) {
            result.error = reasonOf(path, "the rhythm has no loop to play");
            return result;
        }
        std::vector<float> source(size_t(loop.frames) * 2);
        // Two interleaved channels, scaled from the 16-bit range to floats: -32768 becomes -1.0
        // and 16384 becomes 0.5.
        for (size_t i = 0; i < source.size(); ++i) source[i] = float(loop.values[i]) / 32768.0f;
        auto prepared = std::make_unique<studio::PreparedLoop>();
        prepared->frames = mixcore::resampleLoop(source, 2, kRenderRate, sampleRate);
        prepared->beats = loop.beats;
        prepared->own_bpm = loop.tempo;
        for (const mixcore_midi_event& e : loop.midi) {
            studio::LoopMidiEvent event;
            event.beat = e.beat;
            // An event holds three bytes at most, so a longer size is cut to match what is copied.
            event.size = e.size > 3 ? 3 : e.size;
            for (int b = 0; b < 3; ++b) event.bytes[b] = e.bytes[b];
            prepared->events.push_back(event);
        }
        result.loop = std::move(prepared);
    } catch (const tabulon::RenderError& e) {
        result.error = reasonOf(path, e.what());
    } catch (const std::exception& e) {
        result.error = reasonOf(path, e.what());
    } catch (...) {
        result.error = reasonOf(path, "the rhythm could not be rendered");
    }
    return result;
}

}  // namespace

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    struct stat info {};
    // A failed stat gives the default stamp, so two looks at a missing file compare equal.
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.size = int64_t(info.st_size);
    // Widened to 64 bits before multiplying, as the nanosecond count would overflow 32 bits.
    stamp.modified_ns = int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
    stamp.inode = uint64_t(info.st_ino);
    return stamp;
}

LoadedRhythm loadRhythmFile(const std::string& path, double sampleRate) {
    std::vector<uint8_t> bytes;
    {
        // Cleared first, so that a failed open can't report an error left by some earlier call.
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            LoadedRhythm failed;
            failed.error = reasonOf(path, errno != 0 ? std::strerror(errno) : "the file cannot be read");
            return failed;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            LoadedRhythm failed;
            failed.error = reasonOf(path, "the file cannot be read");
            return failed;
        }
    }
    LoadedRhythm result = renderAt(path, sampleRate);
    // The bytes are kept only beside a loop; after a failed render the document stays empty.
    if (result.loop) result.document = std::move(bytes);
    return result;
}

LoadedRhythm loadRhythmBytes(const std::vector<uint8_t>& document, double sampleRate) {
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/tabulon-lv2-XXXXXX.tbn";
    // The 4 is the length of ".tbn": mkstemps fills in the six X's before that suffix, in place,
    // so name then holds the real path.
    const int fd = ::mkstemps(name.data(), 4);
    LoadedRhythm result;
    if (fd < 0) {
        result.error = std::string("the saved rhythm cannot be written to a temporary file: ") + std::strerror(errno);
        return result;
    }
    size_t written = 0;
    // write may take fewer bytes than asked, so each pass continues where the last one ended. An
    // error or a zero count leaves written short, which the check below catches.
    while (written < document.size()) {
        const ssize_t n = ::write(fd, document.data() + written, document.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    ::close(fd);
    if (written == document.size()) {
        result = renderAt(name, sampleRate);
        // On failure the error begins with the temporary name, which means nothing to the user;
        // skipping name.size() + 2 characters drops it and the ": ".
        if (result.loop) result.document = document;
        else result.error = "the rhythm saved with the session: " + result.error.substr(name.size() + 2);
    } else {
        result.error = "the saved rhythm cannot be written to a temporary file";
    }
    ::unlink(name.c_str());
    return result;
}

}  // namespace tabulon_lv2
