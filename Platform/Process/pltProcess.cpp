// The immediate process exit.
#include "Platform/Process/pltProcess.h"

#include <unistd.h>

namespace Platform
{
    void exitProcess(uint32_t exitCode) { _exit(static_cast<int>(exitCode & 0xFFu)); }
}
