// wpaPathManager: the per-session path manager, one in each session, reached through the calling
// thread's current session.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    class uthTask;
    class wcoFrameTime;
    class wgaLevel;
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

        // ---- Frame ----
        // Inserts the path tasks of the animate phase between the frame graph's root, its vibrations
        // task and its first delete-requests pass.
        void spawnTasks(const wcoFrameTime& frameTime, wgaLevel* level, uthTask* root, uthTask* vibrations, uthTask* deleteRequests);
        uint32_t getSpawnCount() const { return m_spawnCount; }

    private:
        uint32_t m_spawnCount = 0;
        uint32_t m_sessionId;
        bool m_initialized = false;
    };
}
