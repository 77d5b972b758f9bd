// amaAsyncInitApplication: the operation "AsyncInitApplication" that runs the application's
// asynchronous start-up on a thread of its own (or on the caller's thread for the tool type and for
// batch runs).
#pragma once

#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class amaGameApplication;

    class KORRIN_API amaAsyncInitApplication : public uthAsyncOperation
    {
    public:
        // The operation's name, also the name of its thread.
        static constexpr const char* kName = "AsyncInitApplication";

        explicit amaAsyncInitApplication(amaGameApplication* application);
        ~amaAsyncInitApplication() override;

        // Runs the application's asynchronous body; 1.
        uint32_t execute() override;

        amaGameApplication* getApplication() const { return m_application; }

    private:
        amaGameApplication* m_application;
    };
}
