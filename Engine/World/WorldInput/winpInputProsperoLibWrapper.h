// winpInputProsperoLibWrapper: the wrapper of the gamepad library, initialised by the asynchronous
// start-up and shut down at shutdown. The gamepad library does not exist on Linux: the
// initialisation fails and no pad of that library is seen.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API winpInputProsperoLibWrapper
    {
    public:
        // Loads and starts the gamepad library; false when it is missing (always here).
        static bool s_initialize();
        // Stops the library; nothing when it was not initialised.
        static void s_shutdown();
        static bool s_isInitialized();
    };
}
