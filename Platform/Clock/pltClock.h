// Monotonic high-resolution counter and wall-clock helpers.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>

namespace Platform
{
    // Ticks of the monotonic counter (nanoseconds).
    PLT_API int64_t performanceCounter();

    // Ticks per second of performanceCounter (10^9).
    PLT_API int64_t performanceFrequency();
}
