// Placeholder until the playback layer lands: nothing plays, every start fails cleanly.
#include "EngineState.h"
#include "Playback.h"

namespace mixcore {
void setup_loop_headers() {}
void unprepare_loop_headers() {}
}  // namespace mixcore

using mixcore::engine;

extern "C" {
// Replaces the stored callback and returns the one just passed in, not the one it replaced.
mixcore_position_callback reg_callback_func(mixcore_position_callback callback) {
    engine().position_callback = callback;
    return callback;
}
// Nonzero tells the caller that the start failed; the arguments are not looked at and the engine
// state stays as it was.
int32_t play_start(int32_t, int32_t) { return 1; }
int32_t play_buffer(const int16_t*, int32_t, int16_t) { return 1; }
int32_t play_stop(void) { return 0; }
int32_t buffer_stop(void) { return 0; }
int32_t master_stop(void) { return 0; }
int32_t test_buffer_reset(void) { return 0; }
int32_t test_buffer_close(void) { return 0; }
int32_t test_master_reset(void) { return 0; }
int32_t test_master_close(void) { return 0; }
int32_t prop_num_timers(void) { return 0; }
void dll_signoff(void) {}
}
