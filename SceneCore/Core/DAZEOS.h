// DAZEOS: the scene core's operating-system layer, reached through static operations; here the
// local wall-clock time as text.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API DAZEOS
    {
    public:
        // Writes the local time as "%02d:%02d:%02d on %02d/%02d/%02d" (hour, minute, second, day,
        // month, four-digit year), cut to size - 1 characters and terminated. Returns the number of
        // characters written; 0 (and an empty text when there is room for it) when the clock cannot
        // be read as a local time.
        static uint32_t formatLocalTime(char* buffer, uint32_t size);
    };
}
