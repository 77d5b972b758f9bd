// Vector2f: two 32-bit floats (x, y), the common library's plain two-component vector
// (value texts, sizes and offsets of editor components).
#pragma once

namespace CommonCore
{
    struct Vector2f
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    static_assert(sizeof(Vector2f) == 8, "two 32-bit floats");
}
