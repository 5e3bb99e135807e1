// One contribution to the reverb buffer: a line that adds itself when the reverb is rebuilt.
#pragma once

#include <cstdint>

namespace tabulon {

class absReverb {
public:
    virtual ~absReverb() = default;
    // Adds this line's echoes to the engine's reverb buffer; UnitDelay is one tick in frames.
    virtual void Apply(int32_t UnitDelay) = 0;
};

}  // namespace tabulon
