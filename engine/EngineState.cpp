#include "EngineState.h"

namespace mixcore {

EngineState& engine() {
    static EngineState state;
    return state;
}

}  // namespace mixcore
