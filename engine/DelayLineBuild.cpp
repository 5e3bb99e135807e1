// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reverb built by a whole list of delay lines in one pass over the loop, with the
// output's peak scanned as each block of the new reverb leaves the lines. A seamless loop's
// lines run over two turns of the loop in one pass of twice the length, as its separate
// line passes do (ReverbTurns.h). A last one-frame feedback line (every preset ends with
// one) runs afterwards over the whole stream in lanes (OneFrameLanes.h), and the peak is
// then scanned after it. The build keeps the lines' states at checkpoints along the stream
// and each block's largest mix, so that a rebuild after pastes recomputes only what they
// changed (ReverbRebuild.h).
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "DelayLineRunner.h"
#include "EngineState.h"
#include "OneFrameLanes.h"
#include "PeakScan.h"
#include "ReverbBuildPlan.h"
#include "ReverbRebuild.h"
#include "ReverbTurns.h"

using mixcore::DelayLineRunner;
using mixcore::engine;
using mixcore::EngineState;
using mixcore::ReverbBuildCache;
using mixcore::ReverbBuildPlan;
namespace peak = mixcore::peak;

namespace {

// Frames between checkpoints at least; more when the lines' states are long, so that the
// checkpoints never take more memory than the stream itself.
constexpr int64_t kCheckpointFrames = 65536;

// Keeps the largest double mix of each scan block of the loop, for a stream whose loop
// starts at stream frame `origin` (blocks before it are not the loop's).
class BlockPeaks : public DelayLineRunner::BlockObserver {
public:
    BlockPeaks(double* largest, double amp, int64_t origin) : largest_(largest), amp_(amp), origin_(origin) {}

    void block_done(int64_t first, const int32_t* master, const int32_t* reverb, int64_t frames) override {
        if (first < origin_) return;
        for (int64_t i = 0; i < 2 * frames;) {
            const int64_t entry = 2 * (first - origin_) + i;
            const int64_t n = std::min(2 * frames - i, peak::kBlock - entry % peak::kBlock);
            double& block = largest_[size_t(entry / peak::kBlock)];
            block = std::max(block, peak::double_largest(master + i, reverb + i, n, amp_));
            i += n;
        }
    }

private:
    double* largest_;
    double amp_;
    int64_t origin_;
};

// The lines that act somewhere in a stream of `frames` frames, in order: a line whose delay
// reaches past the stream's end adds nothing, and needs no ring of that length.
std::vector<mixcore_delay_line> acting_lines(const mixcore_delay_line* lines, int32_t count, int64_t frames) {
    std::vector<mixcore_delay_line> acting;
    for (int32_t k = 0; lines != nullptr && k < count; ++k)
        if (lines[k].delay < frames) acting.push_back(lines[k]);
    return acting;
}

// The lines one by one, as separate passes: the fallback when memory for the runner is short.
void run_separately(const mixcore_delay_line* lines, int32_t count) {
    delay_buffer_clear();
    for (int32_t k = 0; lines != nullptr && k < count; ++k) {
        const mixcore_delay_line& line = lines[k];
        if (line.channel == 2) delay_line_execute(line.delay, line.gain, line.type);
        else delay_line_channel(line.delay, line.gain, line.type, line.channel);
    }
}

int64_t checkpoint_interval(size_t state_entries) {
    int64_t interval = kCheckpointFrames;
    while (int64_t(state_entries) > 2 * interval) interval *= 2;
    return interval;
}

// The whole build, leaving checkpoints and block maxima for the next rebuild. False when the
// last line's lanes could not settle.
bool build_whole(EngineState& e, const ReverbBuildPlan& plan, const mixcore_delay_line* lines, int32_t count) {
    ReverbBuildCache& cache = e.reverb_cache;
    cache.valid = false;
    DelayLineRunner runner(plan.runner_lines.data(), int32_t(plan.runner_lines.size()), &e.line_rings);
    const size_t entries = runner.state_entries(runner.line_count());
    const int64_t interval = checkpoint_interval(entries);
    const bool scan = std::isfinite(e.reverb_amp);
    cache.block_largest.assign(peak::block_count(e.loop_length), 0.0);
    bool keep = scan && e.keep_checkpoints;
    try {
        if (keep) {
            cache.states.resize(size_t((plan.stream_frames - 1) / interval) * entries);
            cache.lines.assign(lines, lines + std::max(count, 0));
        }
    } catch (const std::bad_alloc&) {
        keep = false;
    }
    if (!keep) cache.states = {};
    cache.interval = interval;
    cache.state_entries = entries;

    std::optional<BlockPeaks> peaks;
    if (scan && !plan.last)
        peaks.emplace(cache.block_largest.data(), e.reverb_amp, plan.circular ? plan.loop_frames : 0);
    if (peaks) runner.set_observer(&*peaks);
    for (int64_t frame = interval;; frame += interval) {
        plan.feed(runner, std::min(frame, plan.stream_frames));
        if (frame >= plan.stream_frames) break;
        if (keep) runner.save_state(runner.line_count(), cache.state(frame));
    }
    if (!mixcore::run_last_line(e, plan, 0, plan.stream_frames)) return false;
    if (plan.circular) {
        e.turns_pending = true;
        mixcore::settle_turns(e);
    }
    if (scan) {
        const int32_t* master = e.master_buffer.get();
        const int32_t* reverb = e.reverb_buffer.get();
        if (!peaks)
            peak::scan_blocks(master, reverb, e.loop_length, e.reverb_amp, cache.block_largest.data(), 0,
                              cache.block_largest.size());
        e.cached_peak = peak::refine(master, reverb, e.loop_length, e.reverb_amp, cache.block_largest.data());
        cache.block_amp = e.reverb_amp;
        e.peak_stale = false;
    }
    cache.circular = plan.circular;
    cache.loop_length = e.loop_length;
    cache.valid = keep;
    e.master_changes.clear();
    return true;
}

}  // namespace

namespace mixcore {

ReverbBuildPlan plan_build(const EngineState& e, bool circular, const mixcore_delay_line* lines, int32_t count) {
    ReverbBuildPlan plan;
    plan.circular = circular;
    plan.loop_frames = e.loop_length / 2;
    plan.stream_frames = circular ? 2 * plan.loop_frames : plan.loop_frames;
    plan.master = e.master_buffer.get();
    plan.stream = circular ? e.turns_reverb.get() : e.reverb_buffer.get();
    plan.runner_lines = acting_lines(lines, count, plan.stream_frames);
    if (!plan.runner_lines.empty() && one_frame_lanes_fit(plan.runner_lines.back())) {
        plan.last = plan.runner_lines.back();
        plan.runner_lines.pop_back();
    }
    return plan;
}

bool run_last_line(EngineState& e, const ReverbBuildPlan& plan, int64_t from, int64_t to) {
    if (!plan.last || to <= from) return true;
    // The lanes keep their first frame as it is: the value before `from`, or frame 0 itself.
    const int64_t first = std::max<int64_t>(from - 1, 0);
    return one_frame_lanes(plan.stream + 2 * first, to - first, *plan.last, e.lane_kept);
}

}  // namespace mixcore

extern "C" {

void delay_lines_build(const mixcore_delay_line* lines, int32_t count) {
    EngineState& e = engine();
    e.peak_stale = true;
    if (!e.master_buffer || !e.reverb_buffer || e.loop_length <= 0) return;
    // Seamless: the first turn only brings the lines' states round to the loop's start; both
    // turns stay held, as the separate passes leave them, and the second becomes the reverb.
    const bool circular = e.seamless && mixcore::hold_turns(e);
    try {
        const ReverbBuildPlan plan = mixcore::plan_build(e, circular, lines, count);
        if (mixcore::rebuild_changes(e, plan, lines, count)) return;
        if (!build_whole(e, plan, lines, count)) run_separately(lines, count);
    } catch (...) {
        run_separately(lines, count);
    }
}

void keep_rebuild_checkpoints(int32_t keep) {
    EngineState& e = engine();
    e.keep_checkpoints = keep != 0;
    if (!e.keep_checkpoints) {
        mixcore::forget_reverb_build(e);
        e.reverb_cache.states = {};
    }
}

}  // extern "C"
