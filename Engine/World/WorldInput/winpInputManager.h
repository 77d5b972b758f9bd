// winpInputManager: the per-session input manager (the platform layer makes its concrete form), one
// in each session, reached through the calling thread's current session or by session id.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"
#include "Engine/World/WorldInput/winpKeyboard.h"

#include <cstdint>

namespace Korrin
{
    class wcoFrameTime;
    class KORRIN_API winpInputManager : public wgaEventReceiver
    {
    public:
        // Built without a session; its session then stores its id in it.
        winpInputManager() = default;

        // The input manager of the calling thread's current session, null when there is none.
        static winpInputManager* s_getInstance();
        // The input manager of the given session, null for an unknown one.
        static winpInputManager* s_getInstanceFromSession(uint32_t sessionId);

        uint32_t getSessionId() const { return m_sessionId; }
        void setSessionId(uint32_t sessionId) { m_sessionId = sessionId; }

        // The keyboard device of the session; it lives as long as the manager.
        winpKeyboard* getKeyboard() { return &m_keyboard; }

        // ---- Frame ----
        // Reads the devices for the frame (the main session's frame time).
        void update(const wcoFrameTime& frameTime);
        // Enumerates the devices again (a device arrived or was removed).
        void reenumerateDevices() { ++m_enumerationCount; }
        uint32_t getUpdateCount() const { return m_updateCount; }
        uint32_t getEnumerationCount() const { return m_enumerationCount; }

    private:
        uint32_t m_updateCount = 0;
        uint32_t m_enumerationCount = 0;
        uint32_t m_sessionId = 0;
        winpKeyboard m_keyboard;
    };
}
