// wgaTrailManager: the per-session trail manager, one in each session, reached through the calling
// thread's current session.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API wgaTrailManager : public wgaEventReceiver
    {
    public:
        // Built without a session; its session then stores its id in it.
        wgaTrailManager() = default;

        // The trail manager of the calling thread's current session, null when there is none.
        static wgaTrailManager* s_getInstance();

        uint32_t getSessionId() const { return m_sessionId; }
        void setSessionId(uint32_t sessionId) { m_sessionId = sessionId; }

    private:
        uint32_t m_sessionId = 0;
    };
}
