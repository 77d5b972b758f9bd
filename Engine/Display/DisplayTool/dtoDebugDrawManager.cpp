// The debug-draw manager's per-session entries.
#include "Engine/Display/DisplayTool/dtoDebugDrawManager.h"

namespace Korrin
{
    dtoDebugDrawManager* dtoDebugDrawManager::s_instance = nullptr;

    dtoDebugDrawManager* dtoDebugDrawManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new dtoDebugDrawManager();
        return s_instance;
    }

    void dtoDebugDrawManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void dtoDebugDrawManager::addSession(uint32_t sessionId) { m_sessionIds.push_back(sessionId); }

    void dtoDebugDrawManager::removeSession(uint32_t sessionId)
    {
        int32_t index = m_sessionIds.indexOf(sessionId);
        if (index >= 0)
            m_sessionIds.removeAt(uint32_t(index));
    }
}
