// Counting semaphores: a count between 0 and a maximum; a wait (waitForObject, pltHandle.h) takes
// one unit, a release gives units back.
#pragma once

#include "Platform/Handle/pltHandle.h"
#include "Platform/pltExport.h"

#include <cstdint>

namespace Platform
{
    // A new semaphore; null when the maximum is not positive or the initial count is outside 0 to maximum.
    PLT_API pltHandle createSemaphore(int32_t initialCount, int32_t maximumCount);
    // Adds count units; the previous count is stored at the address when one is given. False (and
    // nothing changes) for a handle that is no semaphore, a count that is not positive, or when the
    // count would pass the maximum.
    PLT_API bool releaseSemaphore(pltHandle semaphore, int32_t count, int32_t* previousCount);
}
