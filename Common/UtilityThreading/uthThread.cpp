// Named threads of the task system through the platform's thread service.
#include "Common/UtilityThreading/uthThread.h"

#include "Platform/Thread/pltThread.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        DAZE::PHandle createPlatformThread(uint32_t stackSize, DAZE::PThreadEntry entry, void* argument, uint32_t priorityClass,
                                           const char* name)
        {
            Platform::pltThreadPriority priority = Platform::kThreadPriorityNormal;
            if (priorityClass == 0)
                priority = Platform::kThreadPriorityAboveNormal;
            else if (priorityClass == 2)
                priority = Platform::kThreadPriorityBelowNormal;
            return Platform::createThread(stackSize, entry, argument, priority, name);
        }

        std::atomic<uthThreadCreator> s_creator{&createPlatformThread};
    }

    DAZE::PHandle uthCreateThread(uint32_t stackSize, DAZE::PThreadEntry entry, void* argument, uint32_t priorityClass, const char* name)
    {
        return s_creator.load(std::memory_order_acquire)(stackSize, entry, argument, priorityClass, name);
    }

    uthThreadCreator uthSetThreadCreator(uthThreadCreator creator)
    {
        return s_creator.exchange(creator != nullptr ? creator : &createPlatformThread, std::memory_order_acq_rel);
    }
}
