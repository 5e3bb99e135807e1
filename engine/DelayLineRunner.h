// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An ordered list of reverb delay lines run together, in one pass, over a stream of
// interleaved stereo frames.
//
// Run one after another, each as a whole pass over the loop, the lines make stage buffers
// R_1 .. R_K: line k turns R_{k-1} into R_k, at every entry t it reaches (t >= D), by
//     R_k[t] = trunc(source_k[t - D] x gain + R_{k-1}[t])
// with D = 2 x delay and source_k[i] = M[i] + R_k[i], M[i] or R_k[i] by the line's type
// (for D = 0 the source reads R_{k-1}[t]). A stage value depends only on the stage before at
// the same entry and on the line's own source D entries back, so every line can advance
// together, frame by frame: each line keeps the last `delay` frames of its source in a
// ring, and a frame's value passes from line to line. The result is the same bit for bit.
//
// The stream starts at frame 0, where a line of delay d adds nothing to the first d frames,
// and goes on for as many frames as the caller feeds it; position() tells where it is. One
// pass over the loop from its start gives exactly what the separate line passes give, since
// those never carry an echo round the loop end. A caller that wants echoes carried round
// feeds the loop again (the stream's frame n reading the loop's frame n modulo its length).
//
// Channels never mix, so each channel runs its lines over contiguous values of its own.
// Exceptions: the constructor allocates and may throw std::bad_alloc.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EffectKernels.h"
#include "mixcore.h"

namespace mixcore {

class DelayLineRunner {
public:
    // Frames handled together; the largest useful `frames` of one advance() call.
    static constexpr int64_t kBlockFrames = 2048;

    // Lines that add nothing anywhere (a negative delay, an unknown type or channel) are left
    // out; the list must outlive nothing, it is copied. The lines keep their sources in
    // ring_storage when given (grown as needed and kept by the caller, so that repeated
    // builds reuse its pages), else in storage of the runner's own.
    DelayLineRunner(const mixcore_delay_line* lines, int32_t count,
                    std::vector<int32_t>* ring_storage = nullptr);
    ~DelayLineRunner();
    DelayLineRunner(const DelayLineRunner&) = delete;
    DelayLineRunner& operator=(const DelayLineRunner&) = delete;

    // The next `frames` frames of the stream (any count; split into blocks inside): master
    // and reverb_in hold 2 x frames interleaved entries of M and of R before the lines
    // (reverb_in null: all 0), and reverb_out receives R after them. reverb_out may be
    // reverb_in.
    void advance(const int32_t* master, const int32_t* reverb_in, int32_t* reverb_out,
                 int64_t frames);

    // Frames of the stream handled so far.
    int64_t position() const { return position_; }

    // A hook that sees every block as it leaves the runner: the master and new reverb values
    // of 2 x frames interleaved entries from stream frame `first`. Used to scan the output's
    // peak in the same pass.
    class BlockObserver {
    public:
        virtual ~BlockObserver() = default;
        virtual void block_done(int64_t first, const int32_t* master, const int32_t* reverb,
                                int64_t frames) = 0;
    };
    void set_observer(BlockObserver* observer) { observer_ = observer; }

    // Lines kept (those that act), in the given order.
    size_t line_count() const;

    // The state of the first `lines` lines at the present position: what they carry into the
    // frames to come (a one-frame line its last sources, a longer line the sources of its last
    // `delay` frames, 0 for frames before the stream's start). Two runners over the same lines
    // whose states are equal at one position make the same values from there on, given the
    // same input. state_entries tells how many values save_state writes.
    size_t state_entries(size_t lines);
    void save_state(size_t lines, int32_t* out);
    // Whether the state equals the one saved; when it does not, it is saved in its place.
    bool state_kept_or_saved(size_t lines, int32_t* saved);
    // Puts the first `lines` lines back into a saved state and moves the stream to
    // `position`, where that state was saved.
    void restore_state(size_t lines, const int32_t* saved, int64_t position);

private:
    struct Line;

    template <class F>
    void for_each_state(size_t lines, F&& f);

    void run_block(const int32_t* master, const int32_t* reverb_in, int32_t* reverb_out,
                   int64_t frames);

    std::vector<Line> lines_;
    std::vector<int32_t> own_rings_;
    int64_t position_ = 0;
    BlockObserver* observer_ = nullptr;
    // Channel values of the block in work: master and the stage passed from line to line.
    std::unique_ptr<int32_t[]> master_[2];
    std::unique_ptr<int32_t[]> stage_[2];
};

}  // namespace mixcore
