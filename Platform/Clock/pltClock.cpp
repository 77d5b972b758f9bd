// The performance counter is CLOCK_MONOTONIC with a frequency of 10^9.
#include "Platform/Clock/pltClock.h"

#include <time.h>

namespace Platform
{
    int64_t performanceCounter()
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    }

    int64_t performanceFrequency() { return 1000000000LL; }
}
