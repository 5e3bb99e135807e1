// Playback internals shared with the buffer code of the engine.
#pragma once

namespace mixcore {

// Undoes the platform's preparation of the two loop chunk headers, where still prepared.
// Called by free_buffers before the chunk buffers go away.
void unprepare_loop_headers();

}  // namespace mixcore
