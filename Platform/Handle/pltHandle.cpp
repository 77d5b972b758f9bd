// Waiting on and closing kernel-object handles.
#include "Platform/Handle/pltHandle.h"

#include "Platform/Handle/pltKernelObject.h"

namespace Platform
{
    pltWaitResult waitForObject(pltHandle handle, uint32_t timeoutMilliseconds)
    {
        if (handle == nullptr)
            return kWaitFailed;
        return handle->wait(timeoutMilliseconds);
    }

    bool closeHandle(pltHandle handle)
    {
        if (handle == nullptr)
            return false;
        handle->close();
        return true;
    }
}
