// The per-session input manager.
#include "Engine/World/WorldInput/winpInputManager.h"

#include "Engine/Appli/AppliMain/amaSessionManager.h"

namespace Korrin
{
    winpInputManager* winpInputManager::s_getInstance()
    {
        amaSession* session = amaSessionManager::getThreadCurrentSession();
        return session != nullptr ? session->inputManager : nullptr;
    }

    winpInputManager* winpInputManager::s_getInstanceFromSession(uint32_t sessionId)
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        amaSession* session = sessions != nullptr ? sessions->getSession(sessionId) : nullptr;
        return session != nullptr ? session->inputManager : nullptr;
    }

    void winpInputManager::update(const wcoFrameTime& /*frameTime*/) { ++m_updateCount; }
}
