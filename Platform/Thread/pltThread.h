// Threads: POSIX threads with the stack size and priority the caller asks for. A thread's name is
// kept whole in its record; the kernel keeps only 15 characters, so only the first 15 are passed
// to it. A thread handle is signalled (waitForObject, pltHandle.h) once the thread has ended.
#pragma once

#include "Platform/Handle/pltHandle.h"
#include "Platform/pltExport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform
{
    using pltThreadEntry = uint32_t (*)(void* argument);

    // Priorities relative to the process: one step below or above normal.
    enum pltThreadPriority : int32_t
    {
        kThreadPriorityBelowNormal = -1,
        kThreadPriorityNormal = 0,
        kThreadPriorityAboveNormal = 1,
    };

    // Exit code of a thread that has not ended yet.
    constexpr uint32_t kStillActive = 259;
    // Characters of a thread name that the kernel keeps.
    constexpr std::size_t kKernelThreadNameLength = 15;

    // Starts entry(argument) on a new thread. stackSize 0 takes the default size; other sizes are
    // raised to the system's minimum and rounded up to whole pages. name may be null. The priority
    // is applied by the new thread before it calls entry (a raise the system refuses leaves it
    // normal). Null when the thread cannot be started.
    PLT_API pltHandle createThread(std::size_t stackSize, pltThreadEntry entry, void* argument, pltThreadPriority priority,
                                   const char* name);
    // The thread's exit code, or kStillActive while it runs. False for a handle that is no thread.
    PLT_API bool getExitCodeThread(pltHandle thread, uint32_t* exitCode);
    // What the thread was created with: its whole name ("" without one), its stack size request and
    // its priority. False for a handle that is no thread.
    PLT_API bool getThreadRecord(pltHandle thread, std::string* name, std::size_t* stackSize, pltThreadPriority* priority);

    // Names the calling thread for debuggers and profilers (the kernel keeps the first 15 characters).
    PLT_API void setCurrentThreadName(const char* name);
    // The calling thread's name as the kernel keeps it.
    PLT_API std::string getCurrentThreadName();

    // The kernel's id of the calling thread (never 0).
    PLT_API uint32_t currentThreadId();
    // Sleeps at least the given milliseconds; 0 gives up the rest of the time slice.
    PLT_API void sleepMilliseconds(uint32_t milliseconds);
}
