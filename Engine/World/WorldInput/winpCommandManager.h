// winpCommandManager: the per-session command manager, one in each session, reached through the
// calling thread's current session.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    class wcoFrameTime;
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

        // ---- Frame ----
        // Updates the commands from the input for the frame.
        void update(const wcoFrameTime& frameTime);
        // Whether the application is active (its window has the focus); told each frame.
        void setApplicationActive(bool active) { m_applicationActive = active; }
        bool isApplicationActive() const { return m_applicationActive; }
        uint32_t getUpdateCount() const { return m_updateCount; }

        // ---- Command contexts ----
        // Context 1 is the free camera, 2 the game. Each of the two context selectors holds the context
        // it selects; activation makes a context the active one.
        static constexpr uint32_t kFreeCameraContext = 1;
        static constexpr uint32_t kGameContext = 2;
        static constexpr uint32_t kContextSelectorCount = 2;
        // Stores the context in the selector (0 or 1); nothing for another selector.
        void selectContext(uint32_t selector, uint32_t context)
        {
            if (selector < kContextSelectorCount)
                m_selectedContexts[selector] = context;
        }
        uint32_t getSelectedContext(uint32_t selector) const { return selector < kContextSelectorCount ? m_selectedContexts[selector] : 0; }
        void activateContext(uint32_t context) { m_activeContext = context; }
        // True when that context is the active one.
        bool isContextActive(uint32_t context) const { return m_activeContext == context; }
        void setFreeCameraMode(bool on) { m_freeCameraMode = on; }
        bool getFreeCameraMode() const { return m_freeCameraMode; }

    private:
        uint32_t m_updateCount = 0;
        bool m_applicationActive = false;
        uint32_t m_sessionId;
        winpInputManager* m_inputManager = nullptr;
        uint32_t m_selectedContexts[kContextSelectorCount] = {0, 0};
        uint32_t m_activeContext = 0;
        bool m_freeCameraMode = false;
    };
}
