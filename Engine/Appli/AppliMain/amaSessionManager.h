// Sessions: the session manager with its list of sessions, the session record with its frame time and
// per-session managers, the calling thread's current session and the scope that makes a session current.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PObject;
}

namespace Korrin
{
    class uthTask;
    struct kriEvent;
    class kriLevel;
    class wgaEventReceiver;
    class wpaPathManager;
    class amaCameraManager;
    class wgaFrameManager;
    class wgaTrailManager;
    class winpInputManager;
    class winpCommandManager;

    // One running game world. Owned by the session manager.
    struct KORRIN_API amaSession
    {
        uint32_t id = 0;
        // The level active in the session, 0 for none (written by the level manager).
        uint32_t activeLevel = 0;
        // Used by the renderer in place of the active level while none is active; cleared when a
        // level is made active.
        uint32_t fallbackLevel = 0;
        // Set through the engine interface's session service, read by the level manager.
        uint32_t requestedLevel = 0;
        // Kept by the level manager while it switches the activity of an additional level.
        uint32_t switchedLevel = 0;
        // Its pause flag is the session's pause, its engine-pause flag the session's engine pause.
        wcoFrameTime frameTime;
        // The session's managers, newest first, linked through their next links.
        wgaEventReceiver* listeners = nullptr;
        wpaPathManager* pathManager = nullptr;
        amaCameraManager* cameraManager = nullptr;
        wgaFrameManager* frameManager = nullptr;
        wgaTrailManager* trailManager = nullptr;
        winpInputManager* inputManager = nullptr;
        winpCommandManager* commandManager = nullptr;
    };

    class KORRIN_API amaSessionManager
    {
    public:
        // The game's main session.
        static constexpr uint32_t kMainSessionId = 1000;
        // Room of each thread's stack of current sessions.
        static constexpr uint32_t kThreadStackCapacity = 64;
        // The level option value of a session's level start.
        static constexpr uint32_t kSessionLevelOptions = 63;

        static amaSessionManager* s_instance;
        // Make and free the single instance. s_destroy does not destroy sessions (destroyAllSessions
        // runs first).
        static amaSessionManager* s_create();
        static void s_destroy();

        // The new session's id; 0, and nothing made, when a session with the given non-zero id exists.
        // Id 0 asks for an automatic id (1, 2, 3 ... for the process).
        uint32_t createSession(uint32_t id);
        // Creates session 1000 and starts its level; 0 when the main session already existed.
        uint32_t createMainSession(const char* levelName);
        // Starts a session's level (tools only, application type 0).
        void loadSessionLevel(uint32_t sessionId, const char* levelName, bool byFile);
        void destroySession(uint32_t sessionId);
        // With the session current, lets a loaded game module complete its queued session operations.
        void finishSessionGame(uint32_t sessionId);
        // Completes and destroys the sessions from the last to the first.
        void destroyAllSessions();

        amaSession* getSession(uint32_t sessionId) const;
        amaSession* getMainSession() const { return getSession(kMainSessionId); }
        // Appends the ids of all sessions in list order.
        void getSessionIDs(CommonCore::ccVector<uint32_t>& ids) const;
        uint32_t getSessionCount() const { return m_sessions.size(); }

        // The session that a level (or the level of a database, or of an object's database) reports.
        amaSession* getSessionFromLevel(uint32_t levelId) const;
        amaSession* getSessionFromLevel(const kriLevel* level) const;
        amaSession* getSessionFromDatabase(const DAZE::PDatabase* database) const;
        uint32_t getSessionIdFromLevelId(uint32_t levelId) const;
        uint32_t getSessionIdFromObject(const DAZE::PObject* object) const;
        // 1000 for the game; in the tools the session of the render manager's current view output.
        uint32_t getDefaultSessionId() const;

        uint32_t getSessionActiveLevel(uint32_t sessionId) const;
        uint32_t getSessionFallbackLevel(uint32_t sessionId) const;
        uint32_t getSessionRequestedLevel(uint32_t sessionId) const;
        uint32_t getSessionSwitchedLevel(uint32_t sessionId) const;
        // Sets the session's requested level id; nothing for an unknown session.
        void setSessionLevel(uint32_t sessionId, uint32_t levelId);

        wcoFrameTime* getSessionFrameTime(uint32_t sessionId) const;
        wcoFrameTime* getMainSessionFrameTime() const { return getSessionFrameTime(kMainSessionId); }
        wcoFrameTime* getLevelFrameTime(const kriLevel* level) const;
        wcoFrameTime* getObjectFrameTime(const DAZE::PObject* object) const;

        // Sets the session's pause, then its engine pause, to the flag.
        void setPause(uint32_t sessionId, bool paused);
        // A change of the engine pause sends the event 6/8 (paused) or 6/9 (running) first.
        void setEnginePause(uint32_t sessionId, bool paused);

        // The per-frame cursor over the session list: the id at the cursor, 0 past the end.
        uint32_t getSessionIdAt() const;
        void nextSession();
        void resetSessionCursor() { m_cursor = 0; }

        // Kind 4 reaches the managers of every session, each with its session current; any other kind
        // the managers of the calling thread's current session.
        void sendEventToSessions(const kriEvent& event);

        // The calling thread's stack of current sessions. A push onto a full stack is counted but not
        // stored, so that its pop stays balanced; the current session stays that of the last stored id.
        static void pushThreadCurrentSessionContextID(uint32_t sessionId);
        // Nothing on an empty stack.
        static void popThreadCurrentSessionContextID();
        static uint32_t getThreadCurrentSessionContextID();
        static amaSession* getThreadCurrentSession();
        static wcoFrameTime* getThreadCurrentSessionFrameTime();
        // The depth of the calling thread's stack, pushes past its room included.
        static uint32_t getThreadSessionDepth();

        // The task system's hooks around a thread that runs other owners' tasks while it waits: the
        // begin hook pushes the thread's current session again, so that the tasks' own pushes and pops
        // nest inside it; the end hook pops it.
        static void s_taskBeginHook();
        static void s_taskEndHook();

    private:
        amaSessionManager() = default;
        ~amaSessionManager() = default;
        amaSessionManager(const amaSessionManager&) = delete;
        amaSessionManager& operator=(const amaSessionManager&) = delete;

        void destroySessionRecord(amaSession* session);
        void completeGameSession(uint32_t sessionId);
        void sendSessionEvent(uint32_t kind, uint32_t subKind, uint32_t value);
        int32_t findSessionIndex(uint32_t sessionId) const;

        CommonCore::ccVector<amaSession*> m_sessions;
        uint32_t m_cursor = 0;
        static uint32_t s_automaticId;
    };

    // Makes a session the calling thread's current one for the life of a scope.
    class KORRIN_API amaThreadSessionContext
    {
    public:
        explicit amaThreadSessionContext(uint32_t sessionId);
        // The session the level reports; no session (0) when the level manager does not know the level.
        explicit amaThreadSessionContext(const kriLevel* level);
        ~amaThreadSessionContext();
        amaThreadSessionContext(const amaThreadSessionContext&) = delete;
        amaThreadSessionContext& operator=(const amaThreadSessionContext&) = delete;
    };

    // Waits for a task with no session current, the calling thread running queued tasks meanwhile
    // (the frame's held waits); nothing for null.
    KORRIN_API void amaWaitWithoutSession(uthTask* task);
}
