// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReverbRebuild.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "EffectKernels.h"
#include "PeakScan.h"

namespace mixcore {

namespace {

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

// The stream frames that read a changed loop frame, in order: each change once per turn.
std::vector<FrameRange> changed_stream(const EngineState& e, const ReverbBuildPlan& plan) {
    std::vector<FrameRange> changed;
    const int64_t loop = plan.loop_frames;
    for (int turn = 0; turn < (plan.circular ? 2 : 1); ++turn)
        for (const auto& r : e.master_changes) {
            const int64_t from = std::clamp<int64_t>(r.from, 0, loop), to = std::clamp<int64_t>(r.to, 0, loop);
            if (from < to) changed.push_back({turn * loop + from, turn * loop + to});
        }
    return changed;
}

// The last one-frame line on from stream frame `from`, where the runner stands and whose
// values before are final: the runner's values go to a block of their own, the last line
// runs over them from its new value, and each channel stops where it meets the value the
// last build had there (from then on it is that build's run: the same input, the state is
// the value). Stops at `limit` at the latest. Returns the end of the frames it changed.
class LastLineTail {
public:
    explicit LastLineTail(const ReverbBuildPlan& plan)
        : plan_(plan), block_(2 * DelayLineRunner::kBlockFrames) {}

    int64_t settle(DelayLineRunner& runner, int64_t limit) {
        const int64_t from = runner.position();
        if (!plan_.last) return from;  // no last line: the runner's values are the old ones
        const effects::ExactGain gain = *effects::exact_gain(plan_.last->gain);
        int32_t* stream = plan_.stream;
        const int channel = plan_.last->channel;
        int64_t end[2] = {from, from};
        bool settled[2] = {channel == 1, channel == 0};
        int32_t value[2] = {stream[2 * from - 2], stream[2 * from - 1]};
        for (int64_t at = from; at < limit && !(settled[0] && settled[1]);) {
            const int64_t n = std::min(DelayLineRunner::kBlockFrames, limit - at);
            plan_.feed(runner, at + n, block_.data());
            for (int c = 0; c < 2; ++c) {
                for (int64_t i = 0; i < n && !settled[c]; ++i) {
                    int32_t& old = stream[2 * (at + i) + c];
                    value[c] = gain.apply(value[c], block_[size_t(2 * i + c)]);
                    settled[c] = value[c] == old;
                    if (!settled[c]) {
                        old = value[c];
                        end[c] = at + i + 1;
                    }
                }
            }
            at += n;
        }
        return std::max(end[0], end[1]);
    }

private:
    const ReverbBuildPlan& plan_;
    std::vector<int32_t> block_;
};

// The peak from the kept block maxima, after scanning again the blocks of the given ranges of
// loop frames (all blocks when the weight changed).
void update_peak(EngineState& e, std::vector<FrameRange> changed) {
    ReverbBuildCache& cache = e.reverb_cache;
    const int64_t length = e.loop_length;
    const int32_t* master = e.master_buffer.get();
    const int32_t* reverb = e.reverb_buffer.get();
    double* largest = cache.block_largest.data();
    if (std::memcmp(&cache.block_amp, &e.reverb_amp, sizeof(float)) != 0) {
        peak::scan_blocks(master, reverb, length, e.reverb_amp, largest, 0, peak::block_count(length));
        cache.block_amp = e.reverb_amp;
    } else {
        // Each block once, in order.
        std::sort(changed.begin(), changed.end(), [](const FrameRange& a, const FrameRange& b) { return a.from < b.from; });
        size_t scanned = 0;  // blocks before this one are up to date
        for (const FrameRange& r : changed) {
            const size_t first = std::max(scanned, size_t(2 * r.from / peak::kBlock));
            const size_t end = peak::block_count(2 * r.to);
            if (first >= end) continue;
            peak::scan_blocks(master, reverb, length, e.reverb_amp, largest, first, end);
            scanned = end;
        }
    }
    e.cached_peak = peak::refine(master, reverb, length, e.reverb_amp, largest);
    e.peak_stale = false;
}

}  // namespace

bool rebuild_changes(EngineState& e, const ReverbBuildPlan& plan, const mixcore_delay_line* lines, int32_t count) {
    ReverbBuildCache& cache = e.reverb_cache;
    if (!cache.valid || cache.circular != plan.circular || cache.loop_length != e.loop_length ||
        !same_lines(cache.lines, lines, count) || !std::isfinite(e.reverb_amp))
        return false;
    const std::vector<FrameRange> changed = changed_stream(e, plan);
    std::vector<FrameRange> rewritten;  // stream frames computed again, in order
    if (!changed.empty()) {
        DelayLineRunner runner(plan.runner_lines.data(), int32_t(plan.runner_lines.size()), &e.line_rings);
        const size_t kept = runner.line_count();
        if (runner.state_entries(kept) != cache.state_entries) return false;
        const int64_t interval = cache.interval;
        const int64_t end = plan.stream_frames;
        // Puts the runner at the checkpoint at or before `frame`, in the state kept there.
        auto restart = [&](int64_t frame) {
            frame = frame / interval * interval;
            if (frame > 0) runner.restore_state(kept, cache.state(frame), frame);
            // else a new runner stands at the stream's start
        };
        LastLineTail tail(plan);
        size_t next = 0;  // the first change not wholly behind the runner
        restart(changed[0].from);
        int64_t from = runner.position();  // the runner's values in [from, position) await the last line
        while (true) {
            const int64_t to = std::min((runner.position() / interval + 1) * interval, end);
            plan.feed(runner, to);
            if (to < end && !runner.state_kept_or_saved(kept, cache.state(to))) continue;
            // The runner's lines are as before from here to the next change (or at the end).
            if (!run_last_line(e, plan, from, to)) return false;
            while (next < changed.size() && changed[next].to <= to) ++next;
            const int64_t limit = next < changed.size() ? changed[next].from : end;
            const int64_t settled = tail.settle(runner, limit);
            rewritten.push_back({from, settled});
            if (next == changed.size()) break;
            // Met before the next change: on at the checkpoint before it. Not met: the runner
            // goes on from where the tail stopped.
            if (settled < limit) restart(changed[next].from);
            from = runner.position();
        }
    }

    // The loop's frames whose mix changed: the master's changes and the reverb computed again
    // (of a seamless loop, the second turn's, copied into the reverb buffer).
    const int64_t loop = plan.loop_frames;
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
    update_peak(e, std::move(mixed));
    e.master_changes.clear();
    return true;
}

}  // namespace mixcore
