// The main-thread test of the services that are not thread-safe: they compare their caller with the
// engine's main-thread identity (g_mainThreadID) and do nothing, or answer null, on any other thread.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    // True when the calling thread holds the main-thread identity.
    KORRIN_API bool amaIsMainThread();
}
