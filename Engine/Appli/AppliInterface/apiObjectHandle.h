// Opaque handles that cross the engine interface: one for engine or game objects, one for
// library objects. Holders store, copy, return and compare them; they never own what they name.
#pragma once

#include <cstdint>

namespace Korrin
{
    // One pointer to an engine or game object; null (0) means none.
    using apiObjectHandle = void*;

    static_assert(sizeof(apiObjectHandle) == 8, "an object handle is 64 bits");

    // 128 bits naming a library object; all zero means none.
    struct apiLibObjectHandle
    {
        uint64_t m_words[2] = {0, 0};

        bool operator==(const apiLibObjectHandle& other) const = default;
    };

    static_assert(sizeof(apiLibObjectHandle) == 16, "a library object handle is 128 bits");
}
