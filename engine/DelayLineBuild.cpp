// The reverb built by a whole list of delay lines in one pass over the loop, with the
// output's peak scanned as each block of the new reverb leaves the lines. A seamless loop's
// lines run over two turns of the loop in one pass of twice the length, as its separate
// line passes do (ReverbTurns.h). A last one-frame feedback line (every preset ends with
// one) runs afterwards over the whole stream in lanes (OneFrameLanes.h), and the peak is
// then scanned after it.
#include <algorithm>
#include <cmath>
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
namespace peak = mixcore::peak;

namespace {

// Keeps the largest double mix of each scan block of the loop, for a stream whose loop
// starts at stream frame `origin`.
class BlockPeaks : public DelayLineRunner::BlockObserver {
public:
    BlockPeaks(int64_t length, double amp, int64_t origin)
        : largest_(peak::block_count(length), 0.0), amp_(amp), origin_(origin) {}

    void block_done(int64_t first, const int32_t* master, const int32_t* reverb, int64_t frames) override {
        for (int64_t i = 0; i < 2 * frames;) {
            const int64_t entry = 2 * (first - origin_) + i;
            const int64_t n = std::min(2 * frames - i, peak::kBlock - entry % peak::kBlock);
            double& block = largest_[size_t(entry / peak::kBlock)];
            block = std::max(block, peak::double_largest(master + i, reverb + i, n, amp_));
            i += n;
        }
    }

    const double* data() const { return largest_.data(); }

private:
    std::vector<double> largest_;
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

}  // namespace

extern "C" {

void delay_lines_build(const mixcore_delay_line* lines, int32_t count) {
    EngineState& e = engine();
    e.peak_stale = true;
    if (!e.master_buffer || !e.reverb_buffer || e.loop_length <= 0) return;
    const int64_t loop_frames = e.loop_length / 2;
    // Seamless: the first turn only brings the lines' states round to the loop's start; both
    // turns stay held, as the separate passes leave them, and the second becomes the reverb.
    const bool circular = e.seamless && mixcore::hold_turns(e);
    try {
        std::vector<mixcore_delay_line> acting =
            acting_lines(lines, count, circular ? 2 * loop_frames : loop_frames);
        std::optional<mixcore_delay_line> last;
        if (!acting.empty() && mixcore::one_frame_lanes_fit(acting.back())) {
            last = acting.back();
            acting.pop_back();
        }
        DelayLineRunner runner(acting.data(), int32_t(acting.size()), &e.line_rings);
        const bool scan = std::isfinite(e.reverb_amp);
        std::optional<BlockPeaks> peaks;
        if (scan && !last) peaks.emplace(e.loop_length, e.reverb_amp, circular ? loop_frames : 0);
        const int32_t* master = e.master_buffer.get();
        int32_t* stream = circular ? e.turns_reverb.get() : e.reverb_buffer.get();
        if (circular) {
            runner.advance(master, nullptr, stream, loop_frames);
            if (peaks) runner.set_observer(&*peaks);
            runner.advance(master, nullptr, stream + e.loop_length, loop_frames);
        } else {
            if (peaks) runner.set_observer(&*peaks);
            runner.advance(master, nullptr, stream, loop_frames);
        }
        if (last && !mixcore::one_frame_lanes(stream, circular ? 2 * loop_frames : loop_frames, *last, e.lane_kept)) {
            run_separately(lines, count);
            return;
        }
        if (circular) {
            e.turns_pending = true;
            mixcore::settle_turns(e);
        }
        if (peaks) {
            e.cached_peak = peak::refine(master, e.reverb_buffer.get(), e.loop_length, e.reverb_amp, peaks->data());
            e.peak_stale = false;
        } else if (scan) {
            e.cached_peak = peak::scan(master, e.reverb_buffer.get(), e.loop_length, e.reverb_amp);
            e.peak_stale = false;
        }
    } catch (...) {
        run_separately(lines, count);
    }
}

}  // extern "C"
