// kriLevel: the level interface through which callers outside the world module reach a level.
#pragma once

#include <cstdint>

namespace Korrin
{
    // The level interface: a level's id and the id of its session.
    class kriLevel
    {
    public:
        virtual ~kriLevel() = default;
        virtual uint32_t getLevelId() const = 0;
        virtual uint32_t getSessionId() const = 0;
    };
}
