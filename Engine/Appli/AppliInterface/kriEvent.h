// kriEvent: the engine event record that the engine's listeners and the sessions' managers receive.
#pragma once

#include <cstdint>

namespace Korrin
{
    struct kriEvent
    {
        uint32_t kind = 0;
        uint32_t subKind = 0;
        void* object = nullptr;
        uint32_t value = 0;
        uint64_t data = 0;
        uint64_t extra = 0;
    };
}
