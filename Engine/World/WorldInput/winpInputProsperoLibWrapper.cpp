// The gamepad library wrapper. The pad library is not part of the Linux build: nothing starts.
#include "Engine/World/WorldInput/winpInputProsperoLibWrapper.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<bool> s_initialized{false};
    }

    bool winpInputProsperoLibWrapper::s_initialize()
    {
        s_initialized = false;
        return false;
    }

    void winpInputProsperoLibWrapper::s_shutdown() { s_initialized = false; }

    bool winpInputProsperoLibWrapper::s_isInitialized() { return s_initialized; }
}
