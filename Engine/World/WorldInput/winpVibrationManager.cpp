// The vibration manager: its switch and its start, on the main thread only.
#include "Engine/World/WorldInput/winpVibrationManager.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "SceneCore/Core/DAZEOS.h"

#include <new>

namespace Korrin
{
    winpVibrationManager* winpVibrationManager::s_instance = nullptr;

    winpVibrationManager* winpVibrationManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) winpVibrationManager();
        return s_instance;
    }

    void winpVibrationManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void winpVibrationManager::setDisabled(bool disabled)
    {
        if (amaIsMainThread())
            m_disabled = disabled;
    }

    bool winpVibrationManager::start()
    {
        if (!amaIsMainThread())
            return false;
        m_started = true;
        return true;
    }

    void winpVibrationManager::update(const wcoFrameTime& /*frameTime*/, wgaLevel* /*level*/)
    {
        if (amaIsMainThread())
            ++m_updateCount;
    }
}
