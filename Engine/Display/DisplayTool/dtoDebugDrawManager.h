// dtoDebugDrawManager: the debug-draw manager, created and destroyed by the application; it keeps one
// entry per session.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API dtoDebugDrawManager
    {
    public:
        static dtoDebugDrawManager* s_instance;
        static dtoDebugDrawManager* s_create();
        static void s_destroy();

        // Adds the session's entry at the end.
        void addSession(uint32_t sessionId);
        // Removes the session's entry (later entries move up); nothing when it is absent.
        void removeSession(uint32_t sessionId);
        const CommonCore::ccVector<uint32_t>& getSessionIds() const { return m_sessionIds; }

    private:
        dtoDebugDrawManager() = default;
        CommonCore::ccVector<uint32_t> m_sessionIds;
    };
}
