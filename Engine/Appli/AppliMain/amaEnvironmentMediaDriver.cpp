// The environment's disk media driver: only its destruction and its heap are its own.
#include "Engine/Appli/AppliMain/amaEnvironmentMediaDriver.h"

#include <cstdlib>

namespace Korrin
{
    amaEnvironmentMediaDriver::~amaEnvironmentMediaDriver() = default;

    void* amaEnvironmentMediaDriver::operator new(std::size_t size)
    {
        // Out of memory at start-up leaves the engine without its disk: fatal, as for every allocation.
        void* block = std::malloc(size);
        if (block == nullptr)
            std::abort();
        return block;
    }

    void amaEnvironmentMediaDriver::operator delete(void* block) { std::free(block); }
}
