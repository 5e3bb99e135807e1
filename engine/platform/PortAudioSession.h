// PortAudio, initialised once per process and quietly: ALSA's error printer is silenced and
// JACK is told not to start a server while PortAudio probes its host APIs.
#pragma once

#include <mutex>

#include <portaudio.h>

namespace mixcore {

class PortAudioSession {
public:
    // The default output device, initialising PortAudio first if needed; paNoDevice when
    // there is none (PortAudio is then shut down again so that the next call looks afresh).
    static PaDeviceIndex default_output();

    // Held around every stream open and close: PortAudio's set-up is not thread-safe.
    static std::mutex& mutex();
};

}  // namespace mixcore
