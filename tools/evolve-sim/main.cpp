// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// evolve-sim: how many proposals a simulated listener needs to grow each groove of a file,
// with the uniform and the guided proposer. One tab-separated line per groove and proposer:
// name, proposer, median proposals to onset F1 >= 0.9, median to the exact groove, moves per
// run, share of runs exact within 100 proposals.
//
//   evolve-sim [--seeds N] [--no-moves] [--proposer uniform|guided] [--set tune|heldout] [--summary] GROOVES
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "GrooveFile.h"
#include "GuidedProposer.h"
#include "ListenerSimulation.h"
#include "RandomSource.h"
#include "UniformProposer.h"

using namespace tabulon;

namespace {

// Measures each selected proposer on each selected groove by running one session per seed and
// printing a line of figures for the pair. The arguments, the file and the set filter are settled
// before any session starts. One simulation per groove then serves the proposers in turn, and
// their figures also add up by proposer name for the closing lines of --summary. A bad command
// line ends with status 2, an unreadable or malformed file with status 1.
int usage() {
    std::fprintf(stderr, "usage: evolve-sim [--seeds N] [--no-moves] [--proposer uniform|guided] [--set tune|heldout] [--summary] GROOVES\n");
    return 2;
}

// summarize puts the limit in place of unreached runs, so a median at the limit is shown as a
// bound, such as >3000. Smaller values print without trailing zeros: 42 or 41.5.
std::string count(double value, int limit) {
    if (value >= limit) return ">" + std::to_string(limit);
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int seeds = 100;
    bool summary = false;
    ListenerOptions options;
    // Left empty, only selects both proposers and set selects every groove.
    std::string only, set, path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails the i + 1 test here and in the
        // branches below. Its leading dash also keeps it from being taken as the path, so it ends
        // in usage().
        if (arg == "--seeds" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            // The end test refuses trailing text such as 10x. An empty argument reads as 0 and is
            // refused by the lower bound.
            if (*end != '\0' || n < 1 || n > 100000) return usage();
            seeds = int(n);
        } else if (arg == "--no-moves") {
            options.moves = false;
        } else if (arg == "--proposer" && i + 1 < argc) {
            only = argv[++i];
            if (only != "uniform" && only != "guided") return usage();
        } else if (arg == "--set" && i + 1 < argc) {
            set = argv[++i];
            if (set != "tune" && set != "heldout") return usage();
        } else if (arg == "--summary") {
            summary = true;
        } else if (!arg.empty() && arg[0] != '-' && path.empty()) {
            // Reached only while path is empty, so a second file name is a usage error.
            path = arg;
        } else {
            return usage();
        }
    }
    if (path.empty()) return usage();

    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "evolve-sim: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<Groove> grooves;
    try {
        grooves = readGrooves(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "evolve-sim: %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    if (!set.empty())
        grooves.erase(std::remove_if(grooves.begin(), grooves.end(), [&](const Groove& g) { return g.set != set; }),
                      grooves.end());

    struct Named { std::string name; std::unique_ptr<NoteProposer> proposer; };
    std::vector<Named> proposers;
    // Each test excludes the other choice, so both hold when only is empty, and uniform is then
    // listed first.
    if (only != "guided") proposers.push_back({"uniform", std::make_unique<UniformProposer>()});
    if (only != "uniform") proposers.push_back({"guided", std::make_unique<GuidedProposer>()});

    struct Totals { double logClose = 0, logExact = 0, moves = 0, share = 0; };
    std::map<std::string, Totals> totals;
    for (const Groove& groove : grooves) {
        ListenerSimulation simulation(groove);
        for (Named& named : proposers) {
            std::vector<RunResult> runs;
            for (int seed = 1; seed <= seeds; ++seed) {
                // A fresh generator for each seed gives both proposers the same seeds and makes a
                // repeated call print the same figures.
                RandomSource random{uint32_t(seed)};
                runs.push_back(simulation.run(*named.proposer, random, options));
            }
            const RunSummary s = summarize(runs, options.limit);
            std::printf("%s\t%s\t%s\t%s\t%.1f\t%.2f\n", groove.name.c_str(), named.name.c_str(),
                        count(s.medianClose, options.limit).c_str(), count(s.medianExact, options.limit).c_str(),
                        s.movesPerRun, s.shareWithin100);
            std::fflush(stdout);
            Totals& t = totals[named.name];
            // The logarithm needs a median above zero. The reader refuses layers without a hit, so
            // a run counts at least 1 proposal, or the limit when unreached.
            t.logClose += std::log(s.medianClose);
            t.logExact += std::log(s.medianExact);
            t.moves += s.movesPerRun;
            t.share += s.shareWithin100;
        }
    }
    // With no groove left after the set filter, the means below would divide by zero.
    if (summary && !grooves.empty()) {
        const double n = double(grooves.size());
        for (Named& named : proposers) {
            const Totals& t = totals[named.name];
            // The exponential of the mean logarithm is the geometric mean: medians of 10 and 1000
            // give 100, where a plain mean would give 505 and let the slowest groove dominate.
            // Unreached medians enter at the limit, without the > mark. Moves and share are plain
            // means.
            std::printf("geomean\t%s\t%.1f\t%.1f\t%.1f\t%.2f\n", named.name.c_str(), std::exp(t.logClose / n),
                        std::exp(t.logExact / n), t.moves / n, t.share / n);
        }
    }
    return 0;
}
