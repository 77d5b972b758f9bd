// The task system's core module.
#include "Common/UtilityThreading/uthUtilityThreading.h"

#include "Common/UtilityThreading/uthTaskManager.h"

namespace Korrin
{
    namespace
    {
        uthUtilityThreading s_module;
    }

    uthUtilityThreading::uthUtilityThreading() : DAZE::PCoreModule(kModuleName, kDefaultPriority) {}

    DAZE::PResult uthUtilityThreading::initialize()
    {
        uthTaskManager::s_create();
        return DAZE::PE_NO_ERROR;
    }

    void uthUtilityThreading::terminate() { uthTaskManager::s_destroy(); }

    uthUtilityThreading& uthUtilityThreading::s_getModule() { return s_module; }
}
