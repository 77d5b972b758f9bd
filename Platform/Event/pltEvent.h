// Events: manual-reset events stay set until reset and release every waiter; auto-reset events
// release one waiter and reset themselves. Waiting goes through waitForObject (pltHandle.h).
#pragma once

#include "Platform/Handle/pltHandle.h"
#include "Platform/pltExport.h"

namespace Platform
{
    // A new unnamed event; null when it cannot be made.
    PLT_API pltHandle createEvent(bool manualReset, bool initiallySet);
    // Sets the event; false for a handle that is no event.
    PLT_API bool setEvent(pltHandle event);
    // Clears the event; false for a handle that is no event.
    PLT_API bool resetEvent(pltHandle event);
}
