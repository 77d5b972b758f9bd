// The per-session camera manager.
#include "Engine/Appli/AppliMain/amaCameraManager.h"

#include "Engine/Appli/AppliMain/amaSessionManager.h"

namespace Korrin
{
    amaCameraManager* amaCameraManager::s_getInstance()
    {
        amaSession* session = amaSessionManager::getThreadCurrentSession();
        return session != nullptr ? session->cameraManager : nullptr;
    }

    void amaCameraManager::initialize() { m_initialized = true; }
}
