// Handles of kernel objects (events, semaphores, threads): waiting on one with a time-out and
// closing it, with the wait results the system expects.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>

namespace Platform
{
    class KernelObject;
    using pltHandle = KernelObject*;

    // Time-out that never expires.
    constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    enum pltWaitResult : uint32_t
    {
        kWaitSignalled = 0,        // the object was signalled (and, for auto-reset objects, taken)
        kWaitAbandoned = 0x80,     // the object was abandoned by its owner
        kWaitTimedOut = 258,       // the time-out passed first
        kWaitFailed = 0xFFFFFFFFu, // null or closed handle
    };

    // Waits until the object is signalled or the time-out (milliseconds; kInfinite: for ever) passes.
    // An event is signalled while set, a semaphore while its count is above 0 (a successful wait
    // takes one unit), a thread once it has ended.
    PLT_API pltWaitResult waitForObject(pltHandle handle, uint32_t timeoutMilliseconds);

    // Closes a handle. A thread that is still running goes on without it. False for null.
    PLT_API bool closeHandle(pltHandle handle);
}
