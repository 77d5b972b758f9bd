// The per-session path manager.
#include "Engine/World/WorldPath/wpaPathManager.h"

#include "Engine/Appli/AppliMain/amaSessionManager.h"

namespace Korrin
{
    wpaPathManager* wpaPathManager::s_getInstance()
    {
        amaSession* session = amaSessionManager::getThreadCurrentSession();
        return session != nullptr ? session->pathManager : nullptr;
    }

    void wpaPathManager::initialize() { m_initialized = true; }

    void wpaPathManager::spawnTasks(const wcoFrameTime& /*frameTime*/, wgaLevel* level, uthTask* /*root*/, uthTask* /*vibrations*/,
                                    uthTask* /*deleteRequests*/)
    {
        if (level != nullptr)
            ++m_spawnCount;
    }
}
