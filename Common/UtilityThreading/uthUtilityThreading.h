// uthUtilityThreading: the core module that creates the task manager at core start-up and destroys
// it at shut-down.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "SceneCore/Core/PCoreModule.h"

namespace Korrin
{
    class CC_API uthUtilityThreading : public DAZE::PCoreModule
    {
    public:
        static constexpr const char* kModuleName = "uthUtilityThreading";

        uthUtilityThreading();
        // Creates the task manager; always 0.
        DAZE::PResult initialize() override;
        // Destroys the task manager with its threads.
        void terminate() override;

        // The module object of the process.
        static uthUtilityThreading& s_getModule();
    };
}
