// winpVibrationManager: the vibration manager of the pads; created by the asynchronous start-up, switched off by its disable switch,
// started on the main thread and destroyed at shutdown (winpPadFeedbackManager).
#pragma once

#include "Engine/World/WorldInput/winpPadFeedbackManager.h"

namespace Korrin
{
    class KORRIN_API winpVibrationManager : public winpPadFeedbackManager
    {
    public:
        static winpVibrationManager* s_instance;
        // Creates the manager (enabled, not started); the instance, also when it existed already.
        static winpVibrationManager* s_create();
        static void s_destroy();

    private:
        winpVibrationManager() = default;
    };
}
