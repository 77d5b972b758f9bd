// uthCreateThread: how the task system and the asynchronous operations start their named threads.
// The creator can be replaced so that tests can see a refusal.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace Korrin
{
    // Starts entry(argument) on a new thread: stackSize 0 is the default size; priority class 0 above
    // normal, 2 below normal, any other value normal; the name is kept whole by the platform and the
    // kernel sees its first 15 characters. The thread's handle, or null when it cannot be started.
    using uthThreadCreator = DAZE::PHandle (*)(uint32_t stackSize, DAZE::PThreadEntry entry, void* argument, uint32_t priorityClass,
                                               const char* name);

    CC_API DAZE::PHandle uthCreateThread(uint32_t stackSize, DAZE::PThreadEntry entry, void* argument, uint32_t priorityClass,
                                         const char* name);
    // Installs a creator (null: the platform's) and returns the one it replaces.
    CC_API uthThreadCreator uthSetThreadCreator(uthThreadCreator creator);
}
