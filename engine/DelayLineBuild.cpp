// The reverb built by a whole list of delay lines in one pass over the loop, with the
// output's peak scanned as each block of the new reverb leaves the lines. A seamless loop's
// lines run over two turns of the loop in one pass of twice the length, as its separate
// line passes do (ReverbTurns.h). A last one-frame feedback line (every preset ends with
// one) runs afterwards over the whole stream in lanes (OneFrameLanes.h), and the peak is
// then scanned after it.
//
// A rebuild with the same lines after pastes recomputes only what the pastes changed. The
// lines run forward over the stream, so their values before the earliest changed frame stay
// as they were: the build keeps the lines' states at checkpoints along the stream and starts
// again at the checkpoint before that frame. At each later checkpoint past the change, when
// every line's state (and the last line's value) equals what the previous build had there,
// the rest of the stream up to the next change is as it was too: the rebuild jumps to the
// checkpoint before that change, or stops. Only the peak-scan blocks of changed frames are
// scanned again. Every value is the one a whole build makes, bit for bit.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "DelayLineRunner.h"
#include "EngineState.h"
#include "OneFrameLanes.h"
#include "PeakScan.h"
#include "ReverbTurns.h"

using mixcore::DelayLineRunner;
using mixcore::engine;
using mixcore::EngineState;
using mixcore::ReverbBuildCache;
namespace peak = mixcore::peak;

namespace {

// Frames between checkpoints at least; more when the lines' states are long, so that the
// checkpoints never take more memory than the stream itself.
constexpr int64_t kCheckpointFrames = 65536;

struct FrameRange {
    int64_t from;
    int64_t to;
};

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

bool same_lines(const std::vector<mixcore_delay_line>& kept, const mixcore_delay_line* lines, int32_t count) {
    if (kept.size() != size_t(std::max(count, 0))) return false;
    for (size_t k = 0; k < kept.size(); ++k) {
        const mixcore_delay_line& a = kept[k];
        const mixcore_delay_line& b = lines[k];
        if (a.delay != b.delay || a.type != b.type || a.channel != b.channel ||
            std::memcmp(&a.gain, &b.gain, sizeof a.gain) != 0)
            return false;
    }
    return true;
}

// One build's stream and lines: the lines the runner takes, and a last one-frame feedback
// line that a whole build runs in lanes afterwards.
struct Plan {
    std::vector<mixcore_delay_line> runner_lines;
    std::optional<mixcore_delay_line> last;
    bool circular = false;
    int64_t loop_frames = 0;
    int64_t stream_frames = 0;
    const int32_t* master = nullptr;
    int32_t* stream = nullptr;

    // Runs the runner on from its position to stream frame `to`; stream frame n reads the
    // loop's frame n modulo its length.
    void feed(DelayLineRunner& runner, int64_t to) const {
        for (int64_t from = runner.position(); from < to; from = runner.position()) {
            const int64_t at = from % loop_frames;
            runner.advance(master + 2 * at, nullptr, stream + 2 * from, std::min(to - from, loop_frames - at));
        }
    }
};

Plan plan_build(const EngineState& e, bool circular, const mixcore_delay_line* lines, int32_t count) {
    Plan plan;
    plan.circular = circular;
    plan.loop_frames = e.loop_length / 2;
    plan.stream_frames = circular ? 2 * plan.loop_frames : plan.loop_frames;
    plan.master = e.master_buffer.get();
    plan.stream = circular ? e.turns_reverb.get() : e.reverb_buffer.get();
    plan.runner_lines = acting_lines(lines, count, plan.stream_frames);
    if (!plan.runner_lines.empty() && mixcore::one_frame_lanes_fit(plan.runner_lines.back())) {
        plan.last = plan.runner_lines.back();
        plan.runner_lines.pop_back();
    }
    return plan;
}

int64_t checkpoint_interval(size_t state_entries) {
    int64_t interval = kCheckpointFrames;
    while (int64_t(state_entries) > 2 * interval) interval *= 2;
    return interval;
}

// The peak from the kept block maxima, after scanning again the blocks of the given ranges of
// loop frames (all blocks when the weight changed).
void update_peak(EngineState& e, const std::vector<FrameRange>& changed) {
    ReverbBuildCache& cache = e.reverb_cache;
    const int64_t length = e.loop_length;
    const int32_t* master = e.master_buffer.get();
    const int32_t* reverb = e.reverb_buffer.get();
    double* largest = cache.block_largest.data();
    if (std::memcmp(&cache.block_amp, &e.reverb_amp, sizeof(float)) != 0) {
        peak::scan_blocks(master, reverb, length, e.reverb_amp, largest, 0, peak::block_count(length));
        cache.block_amp = e.reverb_amp;
    } else {
        for (const FrameRange& r : changed)
            peak::scan_blocks(master, reverb, length, e.reverb_amp, largest, size_t(2 * r.from / peak::kBlock),
                              peak::block_count(2 * r.to));
    }
    e.cached_peak = peak::refine(master, reverb, length, e.reverb_amp, largest);
    e.peak_stale = false;
}

// The whole build, leaving checkpoints and block maxima for the next rebuild.
void build_whole(EngineState& e, const Plan& plan, const mixcore_delay_line* lines, int32_t count) {
    ReverbBuildCache& cache = e.reverb_cache;
    cache.valid = false;
    DelayLineRunner runner(plan.runner_lines.data(), int32_t(plan.runner_lines.size()), &e.line_rings);
    const size_t entries = runner.state_entries(runner.line_count());
    const int64_t interval = checkpoint_interval(entries);
    const bool scan = std::isfinite(e.reverb_amp);
    cache.block_largest.assign(peak::block_count(e.loop_length), 0.0);
    bool keep = scan;
    try {
        cache.states.resize(size_t((plan.stream_frames - 1) / interval) * entries);
        cache.lines.assign(lines, lines + std::max(count, 0));
    } catch (const std::bad_alloc&) {
        cache.states = {};
        keep = false;
    }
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
    if (plan.last && !mixcore::one_frame_lanes(plan.stream, plan.stream_frames, *plan.last, e.lane_kept)) {
        run_separately(lines, count);
        return;
    }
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
}

// The rebuild of what the pastes since the last build changed; false (having changed
// nothing) when that build left nothing to build on.
bool build_changes(EngineState& e, const Plan& plan, const mixcore_delay_line* lines, int32_t count) {
    ReverbBuildCache& cache = e.reverb_cache;
    if (!cache.valid || cache.circular != plan.circular || cache.loop_length != e.loop_length ||
        !same_lines(cache.lines, lines, count) || !std::isfinite(e.reverb_amp))
        return false;
    const int64_t loop = plan.loop_frames;
    std::vector<FrameRange> changed;  // stream frames whose master changed, in order
    for (int turn = 0; turn < (plan.circular ? 2 : 1); ++turn)
        for (const auto& r : e.master_changes) {
            const int64_t from = std::clamp<int64_t>(r.from, 0, loop), to = std::clamp<int64_t>(r.to, 0, loop);
            if (from < to) changed.push_back({turn * loop + from, turn * loop + to});
        }

    std::vector<FrameRange> rewritten;  // stream frames computed again, in order
    if (!changed.empty()) {
        std::vector<mixcore_delay_line> all = plan.runner_lines;
        if (plan.last) all.push_back(*plan.last);
        DelayLineRunner runner(all.data(), int32_t(all.size()), &e.line_rings);
        const size_t kept = runner.line_count() - (plan.last ? 1 : 0);
        if (runner.state_entries(kept) != cache.state_entries) return false;
        const int64_t interval = cache.interval;
        int32_t* stream = plan.stream;
        // Puts the runner at the checkpoint at or before `frame`, in the state kept there.
        auto restart = [&](int64_t frame) {
            frame = frame / interval * interval;
            if (frame == 0) return;  // a new runner stands at the stream's start
            runner.restore_state(kept, cache.state(frame), frame);
            if (plan.last) runner.set_carry(kept, stream[2 * frame - 2], stream[2 * frame - 1]);
        };
        size_t next = 0;  // the first change not wholly behind the runner
        restart(changed[0].from);
        int64_t from = runner.position();
        while (true) {
            const int64_t to = std::min((runner.position() / interval + 1) * interval, plan.stream_frames);
            const int32_t before[2] = {stream[2 * to - 2], stream[2 * to - 1]};
            plan.feed(runner, to);
            if (to == plan.stream_frames) break;
            while (next < changed.size() && changed[next].to <= to) ++next;
            int32_t* state = cache.state(to);
            const bool same = runner.state_equals(kept, state) &&
                              (!plan.last || (stream[2 * to - 2] == before[0] && stream[2 * to - 1] == before[1]));
            if (!same) {
                runner.save_state(kept, state);
                continue;
            }
            //MUT
            rewritten.push_back({from, to});
            if (next == changed.size()) break;
            if (changed[next].from / interval * interval > to) restart(changed[next].from);
            from = runner.position();
        }
        if (rewritten.empty() || rewritten.back().to != runner.position())
            rewritten.push_back({from, runner.position()});
    }

    // The loop's frames whose mix changed: master changes and the reverb computed again.
    std::vector<FrameRange> mixed;
    for (const auto& r : e.master_changes)
        mixed.push_back({std::clamp<int64_t>(r.from, 0, loop), std::clamp<int64_t>(r.to, 0, loop)});
    for (const FrameRange& r : rewritten) {
        if (!plan.circular) {
            mixed.push_back(r);
            continue;
        }
        const FrameRange second{std::max(r.from, loop) - loop, std::max(r.to, loop) - loop};
        if (second.from >= second.to) continue;
        std::copy(plan.stream + 2 * (loop + second.from), plan.stream + 2 * (loop + second.to),
                  e.reverb_buffer.get() + 2 * second.from);
        mixed.push_back(second);
    }
    update_peak(e, mixed);
    e.master_changes.clear();
    return true;
}

}  // namespace

extern "C" {

void delay_lines_build(const mixcore_delay_line* lines, int32_t count) {
    EngineState& e = engine();
    e.peak_stale = true;
    if (!e.master_buffer || !e.reverb_buffer || e.loop_length <= 0) return;
    // Seamless: the first turn only brings the lines' states round to the loop's start; both
    // turns stay held, as the separate passes leave them, and the second becomes the reverb.
    const bool circular = e.seamless && mixcore::hold_turns(e);
    try {
        const Plan plan = plan_build(e, circular, lines, count);
        if (!build_changes(e, plan, lines, count)) build_whole(e, plan, lines, count);
    } catch (...) {
        run_separately(lines, count);
    }
}

}  // extern "C"
