// amaCameraManager: the per-session camera manager, one in each session, reached through the calling
// thread's current session.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API amaCameraManager : public wgaEventReceiver
    {
    public:
        explicit amaCameraManager(uint32_t sessionId) : m_sessionId(sessionId) {}

        // The camera manager of the calling thread's current session, null when there is none.
        static amaCameraManager* s_getInstance();

        // Sets the manager up; called once by its session with the session current.
        void initialize();
        bool isInitialized() const { return m_initialized; }
        uint32_t getSessionId() const { return m_sessionId; }

    private:
        uint32_t m_sessionId;
        bool m_initialized = false;
    };
}
