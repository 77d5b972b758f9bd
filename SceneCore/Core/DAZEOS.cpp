// The operating-system layer over the platform's clock.
#include "SceneCore/Core/DAZEOS.h"

#include "Platform/Clock/pltClock.h"

#include <cstdio>

namespace DAZE
{
    namespace
    {
        // 100-ns ticks from 1601-01-01 to 1970-01-01.
        constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;
    }

    uint32_t DAZEOS::formatLocalTime(char* buffer, uint32_t size)
    {
        if (buffer == nullptr || size == 0)
            return 0;
        buffer[0] = 0;
        int64_t seconds = (Platform::preciseSystemFileTime() - kFileTimeUnixEpoch) / 10000000LL;
        Platform::pltLocalTime local;
        if (!Platform::localTime(seconds, local))
            return 0;
        int length = std::snprintf(buffer, size, "%02d:%02d:%02d on %02d/%02d/%02d", local.hour, local.minute, local.second, local.day,
                                   local.month, local.year);
        if (length < 0)
        {
            buffer[0] = 0;
            return 0;
        }
        return static_cast<uint32_t>(length) < size ? static_cast<uint32_t>(length) : size - 1;
    }
}
