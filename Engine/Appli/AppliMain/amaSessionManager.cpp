// The session manager, the session records and the per-thread stack of current sessions.
#include "Engine/Appli/AppliMain/amaSessionManager.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliInterface/kriLevel.h"
#include "Engine/Appli/AppliMain/amaCameraManager.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Display/DisplayTool/dtoDebugDrawManager.h"
#include "Engine/World/WorldGame/wgaEventListener.h"
#include "Engine/World/WorldGame/wgaFrameManager.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaTrailManager.h"
#include "Engine/World/WorldInput/winpCommandManager.h"
#include "Engine/World/WorldPath/wpaPathManager.h"
#include "EnginePC/winpInputManagerPC.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PObject.h"

#include <cstdio>

namespace Korrin
{
    namespace
    {
        // Zero at thread start. Ids past the room are counted in depth but not stored.
        struct ThreadSessionStack
        {
            uint32_t ids[amaSessionManager::kThreadStackCapacity];
            uint32_t depth;
            amaSession* current;
        };

        thread_local ThreadSessionStack t_sessionStack;

        amaSession* lookUpSession(uint32_t sessionId)
        {
            if (sessionId == 0 || amaSessionManager::s_instance == nullptr)
                return nullptr;
            return amaSessionManager::s_instance->getSession(sessionId);
        }

        // The id on top of the stored part of the stack, 0 when nothing is stored.
        uint32_t storedTop()
        {
            uint32_t stored = t_sessionStack.depth < amaSessionManager::kThreadStackCapacity ? t_sessionStack.depth
                                                                                             : amaSessionManager::kThreadStackCapacity;
            return stored > 0 ? t_sessionStack.ids[stored - 1] : 0;
        }

        // ASCII comparison without case.
        bool equalsNoCase(const char* a, const char* b)
        {
            for (;; ++a, ++b)
            {
                char ca = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
                char cb = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
                if (ca != cb)
                    return false;
                if (ca == '\0')
                    return true;
            }
        }

        // Links the manager at the head of the session's listener list.
        template <typename T>
        T* linkManager(amaSession* session, T* manager)
        {
            manager->setNext(session->listeners);
            session->listeners = manager;
            return manager;
        }
    }

    amaSessionManager* amaSessionManager::s_instance = nullptr;
    uint32_t amaSessionManager::s_automaticId = 0;

    amaSessionManager* amaSessionManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new amaSessionManager();
        return s_instance;
    }

    void amaSessionManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    int32_t amaSessionManager::findSessionIndex(uint32_t sessionId) const
    {
        for (uint32_t i = 0; i < m_sessions.size(); ++i)
            if (m_sessions[i]->id == sessionId)
                return int32_t(i);
        return -1;
    }

    amaSession* amaSessionManager::getSession(uint32_t sessionId) const
    {
        int32_t index = findSessionIndex(sessionId);
        return index >= 0 ? m_sessions[uint32_t(index)] : nullptr;
    }

    void amaSessionManager::sendSessionEvent(uint32_t kind, uint32_t subKind, uint32_t value)
    {
        kriEvent event;
        event.kind = kind;
        event.subKind = subKind;
        event.value = value;
        wgaEventListener::s_sendEvent(event);
    }

    uint32_t amaSessionManager::createSession(uint32_t id)
    {
        if (id != 0)
        {
            if (getSession(id) != nullptr)
                return 0;
        }
        else
            id = ++s_automaticId;

        amaSession* session = new amaSession();
        m_sessions.push_back(session);
        session->id = id;

        gcoGameInterface* game = wgaGameManager::s_getGameInterface();
        if (game != nullptr)
            game->createGameSession(id);

        pushThreadCurrentSessionContextID(id);
        session->pathManager = linkManager(session, new wpaPathManager(id));
        wpaPathManager::s_getInstance()->initialize();
        session->cameraManager = linkManager(session, new amaCameraManager(id));
        amaCameraManager::s_getInstance()->initialize();
        session->frameManager = linkManager(session, new wgaFrameManager(id));
        session->trailManager = linkManager(session, new wgaTrailManager());
        session->trailManager->setSessionId(id);
        session->inputManager = linkManager<winpInputManager>(session, new winpInputManagerPC());
        session->inputManager->setSessionId(id);
        session->commandManager = linkManager(session, new winpCommandManager(id));
        session->commandManager->initialize();

        if (dtoDebugDrawManager::s_instance != nullptr)
            dtoDebugDrawManager::s_instance->addSession(id);
        if (game != nullptr)
            game->onGameSessionReady(id);
        sendSessionEvent(3, 2, id);
        popThreadCurrentSessionContextID();
        return id;
    }

    uint32_t amaSessionManager::createMainSession(const char* levelName)
    {
        uint32_t id = createSession(kMainSessionId);
        if (id != 0)
            loadSessionLevel(id, levelName, false);
        return id;
    }

    void amaSessionManager::loadSessionLevel(uint32_t sessionId, const char* levelName, bool byFile)
    {
        if (amaEnvironmentBootConfig::getApplicationType() != CommonCore::ccEApplicationType_Tool)
            return;
        amaThreadSessionContext context(sessionId);
        const char* name = levelName != nullptr ? levelName : "";
        if (name[0] != '\0' && !equalsNoCase(name, "default"))
        {
            if (gcoGameInterface* game = wgaGameManager::s_getGameInterface())
            {
                CommonCore::ccFileName file(name);
                if (byFile)
                    game->loadLevelFile(file);
                else
                    game->loadLevel(file);
            }
            return;
        }
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (levels == nullptr)
            return;
        // "newlevel", then for a session other than the main one "_" and the id on at least two digits.
        char newName[32];
        if (sessionId == kMainSessionId)
            std::snprintf(newName, sizeof(newName), "newlevel.sle");
        else
            std::snprintf(newName, sizeof(newName), "newlevel_%02u.sle", sessionId);
        uint32_t levelId = levels->createLevel(newName, kSessionLevelOptions, sessionId);
        if (wgaLevel* level = levels->getLevel(levelId))
            level->setNewLevel(true);
        if (levelId != 0)
            levels->setActiveLevel(levelId, sessionId);
    }

    void amaSessionManager::destroySessionRecord(amaSession* session)
    {
        uint32_t id = session->id;
        pushThreadCurrentSessionContextID(id);
        sendSessionEvent(3, 3, id);
        if (gcoGameInterface* game = wgaGameManager::s_getGameInterface())
            game->destroyGameSession(id);
        if (dtoDebugDrawManager::s_instance != nullptr)
            dtoDebugDrawManager::s_instance->removeSession(id);
        // Newest first: command, input, trail, frame, camera, then path manager.
        while (session->listeners != nullptr)
        {
            wgaEventReceiver* head = session->listeners;
            session->listeners = head->getNext();
            head->setNext(nullptr);
            delete head;
        }
        session->pathManager = nullptr;
        session->cameraManager = nullptr;
        session->frameManager = nullptr;
        session->trailManager = nullptr;
        session->inputManager = nullptr;
        session->commandManager = nullptr;
        popThreadCurrentSessionContextID();

        // The event handlers may have changed the list: find the record again.
        int32_t index = m_sessions.indexOf(session);
        if (index >= 0)
            m_sessions.removeAtSwap(uint32_t(index));
        // A thread whose stack still names the session must not keep a pointer to freed memory.
        if (t_sessionStack.current == session)
            t_sessionStack.current = nullptr;
        delete session;
    }

    void amaSessionManager::destroySession(uint32_t sessionId)
    {
        if (amaSession* session = getSession(sessionId))
            destroySessionRecord(session);
    }

    void amaSessionManager::completeGameSession(uint32_t sessionId)
    {
        gcoGameInterface* game = wgaGameManager::s_getGameInterface();
        if (game == nullptr)
            return;
        amaThreadSessionContext context(sessionId);
        game->finishSessionOperations();
    }

    void amaSessionManager::finishSessionGame(uint32_t sessionId) { completeGameSession(sessionId); }

    void amaSessionManager::destroyAllSessions()
    {
        while (!m_sessions.empty())
        {
            amaSession* session = m_sessions.back();
            completeGameSession(session->id);
            // The game may have destroyed the session while completing it.
            if (m_sessions.indexOf(session) >= 0)
                destroySessionRecord(session);
        }
    }

    void amaSessionManager::getSessionIDs(CommonCore::ccVector<uint32_t>& ids) const
    {
        ids.reserve(ids.size() + m_sessions.size());
        for (const amaSession* session : m_sessions)
            ids.push_back(session->id);
    }

    uint32_t amaSessionManager::getSessionIdFromLevelId(uint32_t levelId) const
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        wgaLevel* level = levels != nullptr ? levels->getLevel(levelId) : nullptr;
        return level != nullptr ? level->getSessionId() : 0;
    }

    amaSession* amaSessionManager::getSessionFromLevel(uint32_t levelId) const
    {
        uint32_t sessionId = getSessionIdFromLevelId(levelId);
        return sessionId != 0 ? getSession(sessionId) : nullptr;
    }

    amaSession* amaSessionManager::getSessionFromLevel(const kriLevel* level) const
    {
        return level != nullptr ? getSessionFromLevel(level->getLevelId()) : nullptr;
    }

    amaSession* amaSessionManager::getSessionFromDatabase(const DAZE::PDatabase* database) const
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (database == nullptr || levels == nullptr)
            return nullptr;
        wgaLevel* level = levels->getLevelFromDatabase(database->getId());
        return level != nullptr ? getSession(level->getSessionId()) : nullptr;
    }

    uint32_t amaSessionManager::getSessionIdFromObject(const DAZE::PObject* object) const
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (object == nullptr || object->getDatabase() == nullptr || levels == nullptr)
            return 0;
        wgaLevel* level = levels->getLevelFromDatabase(object->getDatabase()->getId());
        return level != nullptr ? level->getSessionId() : 0;
    }

    uint32_t amaSessionManager::getDefaultSessionId() const
    {
        if (amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Game)
            return kMainSessionId;
        dreRenderManager* render = dreRenderManager::s_instance;
        dreViewOutput* output = render != nullptr ? render->getCurrentViewOutput() : nullptr;
        return output != nullptr ? output->getSessionId() : 0;
    }

    uint32_t amaSessionManager::getSessionActiveLevel(uint32_t sessionId) const
    {
        const amaSession* session = getSession(sessionId);
        return session != nullptr ? session->activeLevel : 0;
    }

    uint32_t amaSessionManager::getSessionFallbackLevel(uint32_t sessionId) const
    {
        const amaSession* session = getSession(sessionId);
        return session != nullptr ? session->fallbackLevel : 0;
    }

    uint32_t amaSessionManager::getSessionRequestedLevel(uint32_t sessionId) const
    {
        const amaSession* session = getSession(sessionId);
        return session != nullptr ? session->requestedLevel : 0;
    }

    uint32_t amaSessionManager::getSessionSwitchedLevel(uint32_t sessionId) const
    {
        const amaSession* session = getSession(sessionId);
        return session != nullptr ? session->switchedLevel : 0;
    }

    void amaSessionManager::setSessionLevel(uint32_t sessionId, uint32_t levelId)
    {
        if (amaSession* session = getSession(sessionId))
            session->requestedLevel = levelId;
    }

    wcoFrameTime* amaSessionManager::getSessionFrameTime(uint32_t sessionId) const
    {
        amaSession* session = getSession(sessionId);
        return session != nullptr ? &session->frameTime : nullptr;
    }

    wcoFrameTime* amaSessionManager::getLevelFrameTime(const kriLevel* level) const
    {
        amaSession* session = getSessionFromLevel(level);
        return session != nullptr ? &session->frameTime : nullptr;
    }

    wcoFrameTime* amaSessionManager::getObjectFrameTime(const DAZE::PObject* object) const
    {
        uint32_t sessionId = getSessionIdFromObject(object);
        return sessionId != 0 ? getSessionFrameTime(sessionId) : nullptr;
    }

    void amaSessionManager::setPause(uint32_t sessionId, bool paused)
    {
        amaSession* session = getSession(sessionId);
        if (session == nullptr)
            return;
        session->frameTime.setPause(paused);
        setEnginePause(sessionId, paused);
    }

    void amaSessionManager::setEnginePause(uint32_t sessionId, bool paused)
    {
        amaSession* session = getSession(sessionId);
        if (session == nullptr)
            return;
        if (session->frameTime.isEnginePaused() != paused)
        {
            sendSessionEvent(6, paused ? 8 : 9, session->activeLevel);
            // A listener may have destroyed the session.
            session = getSession(sessionId);
            if (session == nullptr)
                return;
        }
        session->frameTime.setEnginePause(paused);
    }

    uint32_t amaSessionManager::getSessionIdAt() const { return m_cursor < m_sessions.size() ? m_sessions[m_cursor]->id : 0; }

    void amaSessionManager::nextSession()
    {
        if (m_cursor <= m_sessions.size())
            ++m_cursor;
    }

    void amaSessionManager::sendEventToSessions(const kriEvent& event)
    {
        auto notify = [&event](amaSession* session)
        {
            for (wgaEventReceiver* r = session->listeners; r != nullptr;)
            {
                wgaEventReceiver* next = r->getNext();
                r->onEvent(event);
                r = next;
            }
        };
        if (event.kind == 4)
        {
            // By id: a handler may change the list.
            CommonCore::ccVector<uint32_t> ids;
            getSessionIDs(ids);
            for (uint32_t id : ids)
            {
                amaSession* session = getSession(id);
                if (session == nullptr)
                    continue;
                amaThreadSessionContext context(id);
                notify(session);
            }
            return;
        }
        if (amaSession* session = getThreadCurrentSession())
            notify(session);
    }

    void amaSessionManager::pushThreadCurrentSessionContextID(uint32_t sessionId)
    {
        ThreadSessionStack& stack = t_sessionStack;
        if (stack.depth < kThreadStackCapacity)
        {
            stack.ids[stack.depth] = sessionId;
            stack.current = lookUpSession(sessionId);
        }
        ++stack.depth;
    }

    void amaSessionManager::popThreadCurrentSessionContextID()
    {
        ThreadSessionStack& stack = t_sessionStack;
        if (stack.depth == 0)
            return;
        --stack.depth;
        if (stack.depth < kThreadStackCapacity)
            stack.current = lookUpSession(storedTop());
    }

    uint32_t amaSessionManager::getThreadCurrentSessionContextID() { return storedTop(); }

    amaSession* amaSessionManager::getThreadCurrentSession() { return t_sessionStack.current; }

    wcoFrameTime* amaSessionManager::getThreadCurrentSessionFrameTime()
    {
        amaSession* session = t_sessionStack.current;
        return session != nullptr ? &session->frameTime : nullptr;
    }

    uint32_t amaSessionManager::getThreadSessionDepth() { return t_sessionStack.depth; }

    void amaSessionManager::s_taskBeginHook() { pushThreadCurrentSessionContextID(getThreadCurrentSessionContextID()); }

    void amaSessionManager::s_taskEndHook() { popThreadCurrentSessionContextID(); }

    amaThreadSessionContext::amaThreadSessionContext(uint32_t sessionId)
    {
        amaSessionManager::pushThreadCurrentSessionContextID(sessionId);
    }

    amaThreadSessionContext::amaThreadSessionContext(const kriLevel* level)
    {
        uint32_t sessionId = 0;
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (level != nullptr && levels != nullptr)
            if (wgaLevel* known = levels->getLevel(level->getLevelId()))
                sessionId = known->getSessionId();
        amaSessionManager::pushThreadCurrentSessionContextID(sessionId);
    }

    amaThreadSessionContext::~amaThreadSessionContext() { amaSessionManager::popThreadCurrentSessionContextID(); }

    void amaWaitWithoutSession(uthTask* task)
    {
        if (task == nullptr)
            return;
        amaThreadSessionContext none(uint32_t(0));
        if (uthTaskManager* tasks = uthTaskManager::s_getInstance())
            tasks->waitAndHelp(task);
    }
}
