// The trigger haptic-feedback manager: the process's one instance.
#include "Engine/World/WorldInput/winpTriggerHapticFeedbackManager.h"

#include <new>

namespace Korrin
{
    winpTriggerHapticFeedbackManager* winpTriggerHapticFeedbackManager::s_instance = nullptr;

    winpTriggerHapticFeedbackManager* winpTriggerHapticFeedbackManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) winpTriggerHapticFeedbackManager();
        return s_instance;
    }

    void winpTriggerHapticFeedbackManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }
}
