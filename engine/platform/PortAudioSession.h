// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

    // Initialises PortAudio (probing its devices, 0.1 to 0.4 s) on a thread of its own, once
    // per process, so that the first stream open finds it done; an open meanwhile waits for
    // it on mutex(). Returns at once.
    static void prepare();

    // Held around every stream open and close: PortAudio's set-up is not thread-safe.
    static std::mutex& mutex();
};

}  // namespace mixcore
