// Turns a synthesised buffer into finished 16-bit samples: no DC, a peak at the wanted
// level, a length that ends once the sound has died away, and a silent last 5 ms.
#pragma once

#include <cstdint>
#include <vector>

#include "SynthKit.h"

namespace soundgen {

struct MasteringReport {
    double cutLevelDb = -200.0;  // level where the buffer ended, when it was still sounding
};

std::vector<int16_t> master(Buffer sound, double peakDb, MasteringReport* report = nullptr);

}  // namespace soundgen
