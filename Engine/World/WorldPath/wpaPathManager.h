// wpaPathManager: the per-session path manager, one in each session, reached through the calling
// thread's current session.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API wpaPathManager : public wgaEventReceiver
    {
    public:
        explicit wpaPathManager(uint32_t sessionId) : m_sessionId(sessionId) {}

        // The path manager of the calling thread's current session, null when there is none.
        static wpaPathManager* s_getInstance();

        // Sets the manager up; called once by its session with the session current.
        void initialize();
        bool isInitialized() const { return m_initialized; }
        uint32_t getSessionId() const { return m_sessionId; }

    private:
        uint32_t m_sessionId;
        bool m_initialized = false;
    };
}
