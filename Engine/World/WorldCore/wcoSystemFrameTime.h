// wcoSystemFrameTime: the application's system clock: time and step in seconds, the fixed frame
// rate with its use and clamp flags, and the count of frames run.
#pragma once

#include <cstdint>

namespace Korrin
{
    struct wcoSystemFrameTime
    {
        double time = 0.0;
        double step = 0.0;
        double fixedFrameRate = 30.0;
        bool useFixedFrameRate = false;
        bool clampToFixedFrameRate = false;
        uint64_t frameCounter = 0;
    };
}
