// tabulon-render: opens a rhythm document as the program does and exports one pass of
// its loop as a WAV file, its notes as a MIDI file, or its stems, without a window or a
// sound card.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "DocumentRenderer.h"
#include "MidiExport.h"
#include "mixcore.h"

namespace {

const char* const kUsage =
    "Usage: tabulon-render [--quality cd|low] [--tails wrap|cut] IN.tbn OUT.wav\n"
    "       tabulon-render --midi IN.tbn OUT.mid\n"
    "       tabulon-render --stems DIR [--quality cd|low] [--tails wrap|cut] IN.tbn\n"
    "\n"
    "Opens the rhythm document IN.tbn as Tabulon opens it (beat clicks off, muted layers\n"
    "left out, the stored reverb preset when its reverb is on) and writes one pass of the\n"
    "loop with its reverb to OUT.wav, exactly as Tabulon's record command does.\n"
    "\n"
    "  --quality cd    stereo, 44100 Hz, 16-bit (the default)\n"
    "  --quality low   mono, 22050 Hz, 8-bit\n"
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
    "                  file OUT.wav would be) and \"Mix.mid\" (the --midi file); all of\n"
    "                  one length and at the mix's scale, so that the stems added\n"
    "                  together give the mix\n"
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
    tabulon::ExportQuality quality = tabulon::ExportQuality::CD;
    tabulon::LoopTails tails = tabulon::LoopTails::Wrap;
    bool qualityGiven = false;
    bool midi = false;
    bool stemsGiven = false;
    std::string stemsFolder;
    std::vector<std::string> paths;
    bool optionsDone = false;
    // "--name value" or "--name=value".
    auto isOption = [](const std::string& arg, const std::string& name) {
        return arg == name || arg.rfind(name + "=", 0) == 0;
    };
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
        if (optionsDone || arg.size() < 2 || arg[0] != '-') {
            paths.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--midi") {
            midi = true;
        } else if (isOption(arg, "--stems")) {
            stemsGiven = true;
            if (!optionValue(arg, "--stems", i, stemsFolder) || stemsFolder.empty())
                return usageError("--stems needs a folder");
        } else if (isOption(arg, "--quality")) {
            qualityGiven = true;
            std::string value;
            if (!optionValue(arg, "--quality", i, value)) return usageError("--quality needs a value, cd or low");
            if (value == "cd") quality = tabulon::ExportQuality::CD;
            else if (value == "low") quality = tabulon::ExportQuality::Low;
            else return usageError("unknown quality '" + value + "', use cd or low");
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
    if (midi && qualityGiven) return usageError("--quality is for WAV files, not with --midi");
    if (stemsGiven && midi) return usageError("--stems writes the MIDI file itself, not with --midi");
    if (stemsGiven && paths.size() != 1) return usageError("expected one path with --stems, IN.tbn");
    if (!stemsGiven && paths.size() != 2)
        return usageError(midi ? "expected two paths, IN.tbn and OUT.mid" : "expected two paths, IN.tbn and OUT.wav");

    try {
        if (stemsGiven) {
            keep_rebuild_checkpoints(0);
            tabulon::renderDocumentStems(paths[0], stemsFolder, quality, tails, warn);
        } else if (midi)
            tabulon::exportDocumentMidi(paths[0], paths[1], warn);
        else {
            keep_rebuild_checkpoints(0);  // one build of the reverb and no edits after it
            tabulon::renderDocumentToWav(paths[0], paths[1], quality, tails, warn);
        }
    } catch (const tabulon::RenderError& e) {
        std::fprintf(stderr, "tabulon-render: %s: %s\n", e.file().c_str(), e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabulon-render: %s: %s\n", paths[0].c_str(), e.what());
        return 1;
    }
    return 0;
}
