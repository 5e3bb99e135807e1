// The reverb built by a whole list of delay lines in one pass over the loop, with the
// output's peak scanned as each block of the new reverb leaves the lines.
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "DelayLineRunner.h"
#include "EngineState.h"
#include "PeakScan.h"

using mixcore::DelayLineRunner;
using mixcore::engine;
using mixcore::EngineState;
namespace peak = mixcore::peak;

namespace {

// Keeps the largest double mix of each scan block of the loop.
class BlockPeaks : public DelayLineRunner::BlockObserver {
public:
    BlockPeaks(int64_t length, double amp) : largest_(peak::block_count(length), 0.0), amp_(amp) {}

    void block_done(int64_t first, const int32_t* master, const int32_t* reverb, int64_t frames) override {
        for (int64_t i = 0; i < 2 * frames;) {
            const int64_t entry = 2 * first + i;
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
};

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
    try {
        DelayLineRunner runner(lines, count);
        const bool scan = std::isfinite(e.reverb_amp);
        std::optional<BlockPeaks> peaks;
        if (scan) {
            peaks.emplace(e.loop_length, e.reverb_amp);
            runner.set_observer(&*peaks);
        }
        runner.advance(e.master_buffer.get(), nullptr, e.reverb_buffer.get(), e.loop_length / 2);
        if (scan) {
            e.cached_peak = peak::refine(e.master_buffer.get(), e.reverb_buffer.get(), e.loop_length,
                                         e.reverb_amp, peaks->data());
            e.peak_stale = false;
        }
    } catch (...) {
        run_separately(lines, count);
    }
}

}  // extern "C"
