#include "PortAudioSession.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdlib>

namespace mixcore {

namespace {

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

bool initialised = false;

}  // namespace

std::mutex& PortAudioSession::mutex() {
    static std::mutex session_mutex;
    return session_mutex;
}

PaDeviceIndex PortAudioSession::default_output() {
    // Caller holds mutex().
    if (!initialised) {
        setenv("JACK_NO_START_SERVER", "1", 0);
        snd_lib_error_set_handler(ignore_alsa_error);
        if (Pa_Initialize() != paNoError) return paNoDevice;
        initialised = true;
    }
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice || Pa_GetDeviceInfo(device) == nullptr) {
        Pa_Terminate();
        initialised = false;
        return paNoDevice;
    }
    return device;
}

}  // namespace mixcore
