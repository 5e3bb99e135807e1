// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// tabulon-render: opens a rhythm document as the program does and exports one pass of
// its loop as a WAV file (in the engine's formats or a studio format), its notes as a MIDI
// file, or its stems, without a window or a sound card.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "DocumentRenderer.h"
#include "MidiExport.h"
#include "StudioExport.h"
#include "mixcore.h"

namespace {

// Turns the command line into one of three exports, WAV, MIDI or stems, and runs it. The arguments
// are read in one pass that fills the options and notes which kinds were given; the combinations
// are judged after that pass, and only then is a document opened. The export functions report
// trouble by throwing, and the handlers in main turn that into one line on standard error. Usage
// errors and failed exports both end with status 1.
const char* const kUsage =
    "Usage: tabulon-render [--quality cd|low] [--tails wrap|cut] [--rate HZ] [--bits 16|24]\n"
    "                      [--passes N] [--level steady|peak] IN.tbn OUT.wav\n"
    "       tabulon-render --midi IN.tbn OUT.mid\n"
    "       tabulon-render --stems DIR [--tails wrap|cut] [--level steady|peak] IN.tbn\n"
    "\n"
    "Opens the rhythm document IN.tbn as Tabulon opens it (beat clicks off, muted layers\n"
    "left out, the stored reverb preset when its reverb is on) and writes one pass of the\n"
    "loop with its reverb to OUT.wav, exactly as Tabulon's record command does.\n"
    "\n"
    "  --quality cd    stereo, 44100 Hz, 16-bit (the default)\n"
    "  --quality low   mono, 22050 Hz, 8-bit, band-limited before the rate is halved\n"
    "                  and dithered before the 8 bits\n"
    "  --rate HZ       CD quality at 44100 (the default), 48000 or 96000 Hz; another\n"
    "                  rate is resampled round the loop, so the file still loops\n"
    "                  without a join\n"
    "  --bits 16|24    CD quality in 16 (the default) or 24 bits\n"
    "  --passes N      1 (the default), 2, 4 or 8 passes of the loop, one after the\n"
    "                  other (with --tails cut only the last one fades out)\n"
    "  --level steady  the loop's level rests on its layers' volumes and sounds, never on\n"
    "                  its notes, and a limiter that looks ahead round the loop holds\n"
    "                  the loud moments below full scale (the default, as Tabulon plays\n"
    "                  with Options > Steady Level checked)\n"
    "  --level peak    the loudest moment of the loop at 90 % of full scale, as\n"
    "                  Tabulon played before (Options > Steady Level unchecked)\n"
    "  --tails wrap    the seamless loop (the default, as Tabulon plays by default):\n"
    "                  sound past the loop's end is heard at its start, the reverb\n"
    "                  echoes round the loop, and the file has no end fade, so it loops\n"
    "                  without a join\n"
    "  --tails cut     the loop as written: sound past the loop's end is cut and the\n"
    "                  last 441 frames fade out (Options > Seamless Loop unchecked)\n"
    "  --midi          write the notes of one pass of the loop as a Standard MIDI File\n"
    "                  instead: one track per layer heard, built-in instruments on\n"
    "                  channel 10, ending exactly at the loop's end\n"
    "  --stems DIR     write the loop taken apart into DIR, an empty or new folder:\n"
    "                  \"NN Layer name.wav\" for each layer heard (without reverb),\n"
    "                  \"Reverb.wav\" (the reverb alone, when it is on), \"Mix.wav\" (the\n"
    "                  file OUT.wav would be, in CD quality) and \"Mix.mid\" (the --midi\n"
    "                  file); all of one length, at the mix's scale and, at the steady\n"
    "                  level, cut by the mix's limiter where it cuts the mix, so that the\n"
    "                  stems added together give the mix\n"
    "  --help          show this text\n"
    "\n"
    "On an error nothing is written to the output, one line on standard error names the\n"
    "problem, and the exit status is 1.\n";

int usageError(const std::string& problem) {
    std::fprintf(stderr, "tabulon-render: %s (see tabulon-render --help)\n", problem.c_str());
    return 1;
}

void warn(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "tabulon-render: %s: warning: %s\n", file.c_str(), message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    tabulon::RenderOptions options;
    bool studioGiven = false;
    bool levelGiven = false;
    tabulon::LoopTails tails = tabulon::LoopTails::Wrap;
    bool qualityGiven = false;
    bool midi = false;
    bool stemsGiven = false;
    std::string stemsFolder;
    std::vector<std::string> paths;
    bool optionsDone = false;
    // "--name value" or "--name=value".
    auto isOption = [](const std::string& arg, const std::string& name) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. "--rate=48000" matches "--rate", but "--rates" does not, because the "=" belongs
        // to the prefix.
        return arg == name || arg.rfind(name + "=", 0) == 0;
    };
    // Takes i by reference so that a value in the next argument is skipped by the main loop. For
    // "--rate=48000" the value starts at index 6 + 1 = 7, and i stays put. "--rate=" yields an
    // empty value and still returns true, so callers must refuse an empty one themselves; false
    // means that no argument follows.
    auto optionValue = [&](const std::string& arg, const std::string& name, int& i, std::string& value) {
        if (arg != name) {
            value = arg.substr(name.size() + 1);
            return true;
        }
        if (i + 1 >= argc) return false;
        value = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // After "--" every argument is a path, which allows file names that begin with a dash. A
        // lone "-" is shorter than two characters and counts as a path too.
        if (optionsDone || arg.size() < 2 || arg[0] != '-') {
            paths.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--help" || arg == "-h") {
            // Acts as soon as it is met: a bad option before it has already been refused, and
            // whatever follows it is not read.
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--midi") {
            midi = true;
        } else if (isOption(arg, "--stems")) {
            stemsGiven = true;
            if (!optionValue(arg, "--stems", i, stemsFolder) || stemsFolder.empty())
                return usageError("--stems needs a folder");
        } else if (isOption(arg, "--quality")) {
            // Notes that the option was given, whatever its value: "--quality cd" equals the
            // default, yet it must still be refused beside --midi or --stems.
            qualityGiven = true;
            std::string value;
            if (!optionValue(arg, "--quality", i, value)) return usageError("--quality needs a value, cd or low");
            if (value == "cd") options.quality = tabulon::ExportQuality::CD;
            else if (value == "low") options.quality = tabulon::ExportQuality::Low;
            else return usageError("unknown quality '" + value + "', use cd or low");
        } else if (isOption(arg, "--rate") || isOption(arg, "--bits") || isOption(arg, "--passes")) {
            // Three options share this branch, so the bare name is cut out for the messages and
            // the choice below. Without an "=" find returns npos and substr keeps the whole
            // argument.
            const std::string name = arg.substr(0, arg.find('='));
            std::string value;
            if (!optionValue(arg, name, i, value)) return usageError(name + " needs a value");
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            // An empty value needs its own test, because strtol then leaves end on the terminator
            // just as after a good number. "48k" stops at the k and is refused, and a number too
            // large for long comes back as the largest long, which the upper bound refuses.
            if (value.empty() || *end != '\0' || number <= 0 || number > 1000000)
                return usageError(name + " needs a number, not '" + value + "'");
            studioGiven = true;
            if (name == "--rate") options.rate = int32_t(number);
            else if (name == "--bits") options.bits = int16_t(number);
            else options.passes = int16_t(number);
        } else if (isOption(arg, "--level")) {
            std::string value;
            if (!optionValue(arg, "--level", i, value)) return usageError("--level needs a value, steady or peak");
            if (value == "steady") options.steadyLevel = true;
            else if (value == "peak") options.steadyLevel = false;
            else return usageError("unknown level '" + value + "', use steady or peak");
            // Kept apart from studioGiven because --stems accepts a level but none of the studio
            // options.
            levelGiven = true;
        } else if (isOption(arg, "--tails")) {
            std::string value;
            if (!optionValue(arg, "--tails", i, value)) return usageError("--tails needs a value, wrap or cut");
            if (value == "wrap") tails = tabulon::LoopTails::Wrap;
            else if (value == "cut") tails = tabulon::LoopTails::Cut;
            else return usageError("unknown tails '" + value + "', use wrap or cut");
        } else {
            return usageError("unknown option " + arg);
        }
    }
    // The checks on combinations wait until the whole command line is read, so the order of the
    // options makes no difference.
    if (midi && (qualityGiven || studioGiven || levelGiven))
        return usageError("--quality, --rate, --bits, --passes and --level are for WAV files, not with --midi");
    // An empty string means that the options can be used together; otherwise the string is the
    // message to print.
    if (const std::string problem = tabulon::renderOptionsProblem(options); !problem.empty())
        return usageError(problem);
    if (stemsGiven && midi) return usageError("--stems writes the MIDI file itself, not with --midi");
    if (stemsGiven && (qualityGiven || studioGiven))
        return usageError("--stems writes CD quality, without --quality, --rate, --bits or --passes");
    // The stems folder was taken as the option's value, so only IN.tbn is left as a path. These
    // two counts also guarantee that paths[0] exists for the export calls and for the error
    // handlers below.
    if (stemsGiven && paths.size() != 1) return usageError("expected one path with --stems, IN.tbn");
    if (!stemsGiven && paths.size() != 2)
        return usageError(midi ? "expected two paths, IN.tbn and OUT.mid" : "expected two paths, IN.tbn and OUT.wav");

    try {
        if (stemsGiven) {
            keep_rebuild_checkpoints(0);
            // The level is the only member of options passed on. Quality, rate, bits and passes
            // were refused above together with --stems, so nothing the user asked for is dropped
            // here.
            tabulon::renderDocumentStems(paths[0], stemsFolder, options.steadyLevel, tails, warn);
        } else if (midi)
            tabulon::exportDocumentMidi(paths[0], paths[1], warn);
        else {
            keep_rebuild_checkpoints(0);  // one build of the reverb and no edits after it
            tabulon::renderDocumentToWav(paths[0], paths[1], options, tails, warn);
        }
    } catch (const tabulon::RenderError& e) {
        std::fprintf(stderr, "tabulon-render: %s: %s\n", e.file().c_str(), e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, the base class of
        // bad_alloc. It prints a fixed text and a path already in memory, without building a new
        // string.
        std::fprintf(stderr, "tabulon-render: %s: not enough memory to render it\n", paths[0].c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabulon-render: %s: %s\n", paths[0].c_str(), e.what());
        return 1;
    }
    return 0;
}
