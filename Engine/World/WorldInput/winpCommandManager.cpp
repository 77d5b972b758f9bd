// The per-session command manager.
#include "Engine/World/WorldInput/winpCommandManager.h"

#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/World/WorldInput/winpInputManager.h"

namespace Korrin
{
    winpCommandManager* winpCommandManager::s_getInstance()
    {
        amaSession* session = amaSessionManager::getThreadCurrentSession();
        return session != nullptr ? session->commandManager : nullptr;
    }

    void winpCommandManager::initialize() { m_inputManager = winpInputManager::s_getInstanceFromSession(m_sessionId); }

    void winpCommandManager::update(const wcoFrameTime& /*frameTime*/) { ++m_updateCount; }
}
