// The per-session frame manager.
#include "Engine/World/WorldGame/wgaFrameManager.h"

#include "Engine/Appli/AppliMain/amaSessionManager.h"

namespace Korrin
{
    wgaFrameManager::wgaFrameManager(uint32_t sessionId) : m_sessionId(sessionId) { m_lock.initialize(); }

    wgaFrameManager::~wgaFrameManager() { m_lock.terminate(); }

    wgaFrameManager* wgaFrameManager::s_getInstance()
    {
        amaSession* session = amaSessionManager::getThreadCurrentSession();
        return session != nullptr ? session->frameManager : nullptr;
    }
}
