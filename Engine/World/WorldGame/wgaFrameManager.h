// wgaFrameManager: the per-session frame manager, one in each session, reached through the calling
// thread's current session.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API wgaFrameManager : public wgaEventReceiver
    {
    public:
        // Keeps the session id and initialises the manager's lock.
        explicit wgaFrameManager(uint32_t sessionId);
        ~wgaFrameManager() override;

        // The frame manager of the calling thread's current session, null when there is none.
        static wgaFrameManager* s_getInstance();

        uint32_t getSessionId() const { return m_sessionId; }
        DAZE::PCriticalSection& getLock() { return m_lock; }

    private:
        uint32_t m_sessionId;
        DAZE::PCriticalSection m_lock;
    };
}
