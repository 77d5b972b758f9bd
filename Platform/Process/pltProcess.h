// Ending the process: the system's immediate exit, which runs no destructor, exit handler or
// buffered-stream flush of the program (the standard error stream is unbuffered).
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>

namespace Platform
{
    // Ends the process at once with the exit code (_exit).
    [[noreturn]] PLT_API void exitProcess(uint32_t exitCode);
}
