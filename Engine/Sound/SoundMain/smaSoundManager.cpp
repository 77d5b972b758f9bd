// The sound manager's start-up: the device settings come from the application configuration; no
// sound device is opened on Linux, so the start-up fails and the caller destroys the manager.
#include "Engine/Sound/SoundMain/smaSoundManager.h"

#include "Engine/Appli/AppliMain/amaApplicationConfig.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"

#include <new>

namespace Korrin
{
    smaSoundManager* smaSoundManager::s_instance = nullptr;

    smaSoundManager* smaSoundManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) smaSoundManager();
        return s_instance;
    }

    void smaSoundManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    bool smaSoundManager::startUp(bool /*soundLibraryOption*/)
    {
        if (amaEnvironment* environment = amaEnvironment::s_instance)
        {
            const amaApplicationConfig* config = environment->getConfig();
            m_soundDevice = config->soundDevice;
            m_stereo = config->stereo != 0;
            m_surround = config->surround != 0;
        }
        // Neither device library (the choice) exists on Linux: no device opens.
        m_startedUp = false;
        return false;
    }

    bool smaSoundManager::lateStartUp() { return m_startedUp; }
}
