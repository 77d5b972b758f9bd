// The per-session trail manager.
#include "Engine/World/WorldGame/wgaTrailManager.h"

#include "Engine/Appli/AppliMain/amaSessionManager.h"

namespace Korrin
{
    wgaTrailManager* wgaTrailManager::s_getInstance()
    {
        amaSession* session = amaSessionManager::getThreadCurrentSession();
        return session != nullptr ? session->trailManager : nullptr;
    }
}
