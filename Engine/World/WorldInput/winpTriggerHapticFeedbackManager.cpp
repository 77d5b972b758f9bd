// The trigger haptic-feedback manager: its switch and its start, on the main thread only.
#include "Engine/World/WorldInput/winpTriggerHapticFeedbackManager.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "SceneCore/Core/DAZEOS.h"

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

    void winpTriggerHapticFeedbackManager::setDisabled(bool disabled)
    {
        if (amaIsMainThread())
            m_disabled = disabled;
    }

    bool winpTriggerHapticFeedbackManager::start()
    {
        if (!amaIsMainThread())
            return false;
        m_started = true;
        return true;
    }

    void winpTriggerHapticFeedbackManager::update(const wcoFrameTime& /*frameTime*/, wgaLevel* /*level*/)
    {
        if (amaIsMainThread())
            ++m_updateCount;
    }
}
