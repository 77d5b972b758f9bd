// winpCommandManager: the per-session command manager, one in each session, reached through the
// calling thread's current session.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    class winpInputManager;

    class KORRIN_API winpCommandManager : public wgaEventReceiver
    {
    public:
        explicit winpCommandManager(uint32_t sessionId) : m_sessionId(sessionId) {}

        // The command manager of the calling thread's current session, null when there is none.
        static winpCommandManager* s_getInstance();

        // Takes the input manager of its session (by the session id).
        void initialize();
        winpInputManager* getInputManager() const { return m_inputManager; }
        uint32_t getSessionId() const { return m_sessionId; }

    private:
        uint32_t m_sessionId;
        winpInputManager* m_inputManager = nullptr;
    };
}
