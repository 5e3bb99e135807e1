#include "WaveResourceProvider.h"

#ifdef TABULON_HAVE_RESOURCES
#include "WaveResources.h"
#endif

namespace tabulon {

std::span<const uint8_t> BuiltinWaveResources::FindWave(std::string_view name) const {
#ifdef TABULON_HAVE_RESOURCES
    return findWaveResource(name);
#else
    (void)name;
    return {};
#endif
}

const WaveResourceProvider& builtinWaveResources() {
    static const BuiltinWaveResources instance;
    return instance;
}

}  // namespace tabulon
