// Sessions: creation and destruction with their managers, notifications and game calls, the
// per-thread stack of current sessions (and its bound), pause, event routing and session levels.
#include "Engine/Appli/AppliMain/amaSessionManager.h"

#include "Common/CommonCore/ccFileName.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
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
#include "Engine/World/WorldInput/winpInputManager.h"
#include "Engine/World/WorldPath/wpaPathManager.h"
#include "EnginePC/winpInputManagerPC.h"
#include "Game/GameCore/gcoGameInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace amaSessionManager_test
{
    using namespace Korrin;

    // One recorded call or event: what, the value it carried and the thread's current session then.
    struct Record
    {
        std::string what;
        uint32_t value;
        uint32_t current;
        bool operator==(const Record& other) const { return what == other.what && value == other.value && current == other.current; }
    };

    void PrintTo(const Record& r, std::ostream* out) { *out << r.what << "(" << r.value << ") in " << r.current; }

    std::vector<Record>* s_records = nullptr;

    void record(const std::string& what, uint32_t value)
    {
        if (s_records != nullptr)
            s_records->push_back({what, value, amaSessionManager::getThreadCurrentSessionContextID()});
    }

    class RecordingGame final : public gcoGameInterface
    {
    public:
        void loadLevel(const CommonCore::ccFileName& level) override { record(std::string("loadLevel ") + level.c_str(), 0); }
        void loadLevelFile(const CommonCore::ccFileName& level) override { record(std::string("loadLevelFile ") + level.c_str(), 0); }
        void createGameSession(uint32_t id) override { record("createGameSession", id); }
        void onGameSessionReady(uint32_t id) override
        {
            // Every manager of the session exists by now.
            amaSession* session = amaSessionManager::s_instance->getSession(id);
            record(session->commandManager != nullptr && session->pathManager != nullptr ? "ready with managers" : "ready", id);
        }
        void destroyGameSession(uint32_t id) override { record("destroyGameSession", id); }
        void finishSessionOperations() override { record("finishSessionOperations", 0); }
    };

    // An engine-wide listener recording the events it receives.
    class RecordingListener final : public wgaEventListener
    {
    public:
        void onEvent(const kriEvent& event) override
        {
            record("event " + std::to_string(event.kind) + "/" + std::to_string(event.subKind), event.value);
        }
    };

    // A manager of one session recording the events it receives.
    class RecordingReceiver final : public wgaEventReceiver
    {
    public:
        explicit RecordingReceiver(std::string name) : m_name(std::move(name)) {}
        void onEvent(const kriEvent& event) override { record(m_name, event.kind); }

    private:
        std::string m_name;
    };

    void addReceiver(uint32_t sessionId, wgaEventReceiver* receiver)
    {
        amaSession* session = amaSessionManager::s_instance->getSession(sessionId);
        receiver->setNext(session->listeners);
        session->listeners = receiver;
    }

    // A tools host (application type 0) with the session, level and debug-draw managers.
    class Sessions : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_type = amaEnvironmentBootConfig::getApplicationType();
            amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
            m_sessions = amaSessionManager::s_create();
            wgaLevelManager::s_create();
            dtoDebugDrawManager::s_create();
            s_records = &records;
        }
        void TearDown() override
        {
            s_records = nullptr;
            wgaGameManager::s_setGameInterface(nullptr);
            m_sessions->destroyAllSessions();
            amaSessionManager::s_destroy();
            wgaLevelManager::s_destroy();
            dtoDebugDrawManager::s_destroy();
            while (amaSessionManager::getThreadSessionDepth() > 0)
                amaSessionManager::popThreadCurrentSessionContextID();
            amaEnvironmentBootConfig::setApplicationType(m_type);
        }

        amaSessionManager* m_sessions = nullptr;
        std::vector<Record> records;

    private:
        CommonCore::ccEApplicationType m_type = CommonCore::ccEApplicationType_Game;
    };

    TEST_F(Sessions, AutomaticIdsCountUpAndTakenIdsAreRefused)
    {
        uint32_t first = m_sessions->createSession(0);
        uint32_t second = m_sessions->createSession(0);
        EXPECT_NE(first, 0u);
        EXPECT_EQ(second, first + 1);
        EXPECT_EQ(m_sessions->createSession(1000), 1000u);
        EXPECT_EQ(m_sessions->createSession(1000), 0u);
        EXPECT_EQ(m_sessions->createMainSession(""), 0u);
        EXPECT_EQ(m_sessions->getSessionCount(), 3u);
        EXPECT_EQ(m_sessions->getMainSession(), m_sessions->getSession(1000));
        // Creation leaves the calling thread's stack as it was.
        EXPECT_EQ(amaSessionManager::getThreadSessionDepth(), 0u);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSession(), nullptr);
    }

    TEST_F(Sessions, CreationAndDestructionRunInOrder)
    {
        RecordingGame game;
        wgaGameManager::s_setGameInterface(&game);
        RecordingListener listener;
        ASSERT_EQ(m_sessions->createSession(7), 7u);
        EXPECT_EQ(dtoDebugDrawManager::s_instance->getSessionIds().size(), 1u);
        m_sessions->destroySession(7);
        std::vector<Record> expected = {{"createGameSession", 7, 0},
                                        {"ready with managers", 7, 7},
                                        {"event 3/2", 7, 7},
                                        {"event 3/3", 7, 7},
                                        {"destroyGameSession", 7, 7}};
        EXPECT_EQ(records, expected);
        EXPECT_EQ(m_sessions->getSession(7), nullptr);
        EXPECT_EQ(dtoDebugDrawManager::s_instance->getSessionIds().size(), 0u);
        EXPECT_EQ(amaSessionManager::getThreadSessionDepth(), 0u);
    }

    TEST_F(Sessions, ManagersAreLinkedNewestFirstAndReachedThroughTheCurrentSession)
    {
        ASSERT_EQ(m_sessions->createSession(4), 4u);
        amaSession* session = m_sessions->getSession(4);
        std::vector<wgaEventReceiver*> expected = {session->commandManager, session->inputManager,  session->trailManager,
                                                   session->frameManager,   session->cameraManager, session->pathManager};
        std::vector<wgaEventReceiver*> linked;
        for (wgaEventReceiver* r = session->listeners; r != nullptr; r = r->getNext())
            linked.push_back(r);
        EXPECT_EQ(linked, expected);
        EXPECT_NE(dynamic_cast<winpInputManagerPC*>(session->inputManager), nullptr);

        EXPECT_EQ(wpaPathManager::s_getInstance(), nullptr);
        {
            amaThreadSessionContext context(4);
            EXPECT_EQ(wpaPathManager::s_getInstance(), session->pathManager);
            EXPECT_EQ(amaCameraManager::s_getInstance(), session->cameraManager);
            EXPECT_EQ(wgaFrameManager::s_getInstance(), session->frameManager);
            EXPECT_EQ(wgaTrailManager::s_getInstance(), session->trailManager);
            EXPECT_EQ(winpInputManager::s_getInstance(), session->inputManager);
            EXPECT_EQ(winpCommandManager::s_getInstance(), session->commandManager);
            EXPECT_EQ(amaSessionManager::getThreadCurrentSessionFrameTime(), &session->frameTime);
        }
        EXPECT_TRUE(session->pathManager->isInitialized());
        EXPECT_TRUE(session->cameraManager->isInitialized());
        EXPECT_EQ(session->commandManager->getInputManager(), session->inputManager);
        for (uint32_t id :
             {session->pathManager->getSessionId(), session->cameraManager->getSessionId(), session->frameManager->getSessionId(),
              session->trailManager->getSessionId(), session->inputManager->getSessionId(), session->commandManager->getSessionId()})
            EXPECT_EQ(id, 4u);
        EXPECT_TRUE(session->frameManager->getLock().isInitialized());
    }

    TEST_F(Sessions, CurrentSessionFollowsTheStack)
    {
        m_sessions->createSession(5);
        amaSession* five = m_sessions->getSession(5);
        amaSessionManager::pushThreadCurrentSessionContextID(5);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSession(), five);
        amaSessionManager::pushThreadCurrentSessionContextID(0);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSession(), nullptr);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionFrameTime(), nullptr);
        amaSessionManager::popThreadCurrentSessionContextID();
        EXPECT_EQ(amaSessionManager::getThreadCurrentSession(), five);
        // An id that no session has is current by id only.
        amaSessionManager::pushThreadCurrentSessionContextID(77);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), 77u);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSession(), nullptr);
        amaSessionManager::popThreadCurrentSessionContextID();
        amaSessionManager::popThreadCurrentSessionContextID();
        // Popping an empty stack leaves it empty.
        amaSessionManager::popThreadCurrentSessionContextID();
        EXPECT_EQ(amaSessionManager::getThreadSessionDepth(), 0u);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), 0u);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSession(), nullptr);
    }

    // Pushes past the stack's 64 entries are not stored (nothing is written past the stack) but are
    // counted, so that their pops do not remove the entries below them.
    TEST_F(Sessions, PushesPastTheStackRoomStayBalanced)
    {
        m_sessions->createSession(1);
        m_sessions->createSession(2);
        amaSessionManager::pushThreadCurrentSessionContextID(1);
        for (uint32_t i = 1; i < amaSessionManager::kThreadStackCapacity; ++i)
            amaSessionManager::pushThreadCurrentSessionContextID(100 + i);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), 163u);
        for (uint32_t i = 0; i < 10; ++i)
            amaSessionManager::pushThreadCurrentSessionContextID(2);
        EXPECT_EQ(amaSessionManager::getThreadSessionDepth(), 74u);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), 163u);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSession(), nullptr);
        for (uint32_t i = 0; i < 10; ++i)
            amaSessionManager::popThreadCurrentSessionContextID();
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), 163u);
        amaSessionManager::popThreadCurrentSessionContextID();
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), 162u);
        for (uint32_t i = 2; i < amaSessionManager::kThreadStackCapacity; ++i)
            amaSessionManager::popThreadCurrentSessionContextID();
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), 1u);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSession(), m_sessions->getSession(1));
        amaSessionManager::popThreadCurrentSessionContextID();
        EXPECT_EQ(amaSessionManager::getThreadSessionDepth(), 0u);
    }

    TEST_F(Sessions, ThreadStacksAreSeparate)
    {
        m_sessions->createSession(3);
        amaThreadSessionContext context(3);
        uint32_t otherId = 99;
        amaSession* otherSession = reinterpret_cast<amaSession*>(1);
        std::thread other(
            [&]
            {
                otherId = amaSessionManager::getThreadCurrentSessionContextID();
                otherSession = amaSessionManager::getThreadCurrentSession();
            });
        other.join();
        EXPECT_EQ(otherId, 0u);
        EXPECT_EQ(otherSession, nullptr);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), 3u);
    }

    TEST_F(Sessions, EnginePauseSendsOneEventPerChange)
    {
        m_sessions->createSession(6);
        m_sessions->getSession(6)->activeLevel = 42;
        RecordingListener listener;
        m_sessions->setEnginePause(6, true);
        m_sessions->setEnginePause(6, true);
        m_sessions->setPause(6, false);
        m_sessions->setPause(99, true);
        std::vector<Record> expected = {{"event 6/8", 42, 0}, {"event 6/9", 42, 0}};
        EXPECT_EQ(records, expected);
        wcoFrameTime* time = m_sessions->getSessionFrameTime(6);
        EXPECT_FALSE(time->isPaused());
        m_sessions->setPause(6, true);
        EXPECT_TRUE(time->isPaused());
        EXPECT_TRUE(time->isEnginePaused());
    }

    TEST_F(Sessions, KindFourReachesEverySessionOtherKindsOnlyTheCurrentOne)
    {
        m_sessions->createSession(10);
        m_sessions->createSession(11);
        addReceiver(10, new RecordingReceiver("ten"));
        addReceiver(11, new RecordingReceiver("eleven"));
        kriEvent reload;
        reload.kind = 4;
        m_sessions->sendEventToSessions(reload);
        kriEvent other;
        other.kind = 7;
        m_sessions->sendEventToSessions(other);
        {
            amaThreadSessionContext context(11);
            m_sessions->sendEventToSessions(other);
        }
        std::vector<Record> expected = {{"ten", 4, 10}, {"eleven", 4, 11}, {"eleven", 7, 11}};
        EXPECT_EQ(records, expected);
    }

    TEST_F(Sessions, CursorWalksTheSessionsUntilIdZero)
    {
        m_sessions->createSession(21);
        m_sessions->createSession(22);
        std::vector<uint32_t> walked;
        m_sessions->resetSessionCursor();
        for (uint32_t id = m_sessions->getSessionIdAt(); id != 0; id = m_sessions->getSessionIdAt())
        {
            walked.push_back(id);
            m_sessions->nextSession();
        }
        EXPECT_EQ(walked, (std::vector<uint32_t>{21, 22}));
        CommonCore::ccVector<uint32_t> ids;
        ids.push_back(5);
        m_sessions->getSessionIDs(ids);
        ASSERT_EQ(ids.size(), 3u);
        EXPECT_EQ(ids[1], 21u);
        EXPECT_EQ(ids[2], 22u);
    }

    TEST_F(Sessions, RemovalMovesTheLastSessionIntoTheGap)
    {
        for (uint32_t id : {31u, 32u, 33u})
            m_sessions->createSession(id);
        m_sessions->destroySession(31);
        m_sessions->destroySession(999);
        CommonCore::ccVector<uint32_t> ids;
        m_sessions->getSessionIDs(ids);
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[0], 33u);
        EXPECT_EQ(ids[1], 32u);
    }

    TEST_F(Sessions, DestroyAllCompletesTheGameOfEachSessionFromTheLast)
    {
        RecordingGame game;
        m_sessions->createSession(41);
        m_sessions->createSession(42);
        wgaGameManager::s_setGameInterface(&game);
        m_sessions->destroyAllSessions();
        std::vector<Record> expected = {{"finishSessionOperations", 0, 42},
                                        {"destroyGameSession", 42, 42},
                                        {"finishSessionOperations", 0, 41},
                                        {"destroyGameSession", 41, 41}};
        EXPECT_EQ(records, expected);
        EXPECT_EQ(m_sessions->getSessionCount(), 0u);
    }

    struct LevelCase
    {
        uint32_t session;
        const char* name;
        const char* file;
    };

    class SessionLevels : public Sessions, public ::testing::WithParamInterface<LevelCase>
    {
    };

    TEST_P(SessionLevels, EmptyOrDefaultNameMakesANewLevel)
    {
        ASSERT_NE(m_sessions->createSession(GetParam().session), 0u);
        m_sessions->loadSessionLevel(GetParam().session, GetParam().name, false);
        uint32_t levelId = m_sessions->getSessionActiveLevel(GetParam().session);
        wgaLevel* level = wgaLevelManager::s_instance->getLevel(levelId);
        ASSERT_NE(level, nullptr);
        EXPECT_STREQ(level->getFileName().c_str(), GetParam().file);
        EXPECT_TRUE(level->isNewLevel());
        EXPECT_EQ(level->getOptions(), 63u);
        EXPECT_EQ(m_sessions->getSessionIdFromLevelId(levelId), GetParam().session);
        EXPECT_EQ(m_sessions->getSessionFromLevel(level), m_sessions->getSession(GetParam().session));
        amaThreadSessionContext context(level);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), GetParam().session);
    }

    INSTANTIATE_TEST_SUITE_P(Table, SessionLevels,
                             ::testing::Values(LevelCase{3, "", "newlevel_03.sle"}, LevelCase{12, "", "newlevel_12.sle"},
                                               LevelCase{1000, "", "newlevel.sle"}, LevelCase{7, "DEFAULT", "newlevel_07.sle"}));

    TEST_F(Sessions, NamedLevelGoesToTheGameAndTheGameTypeStartsNone)
    {
        RecordingGame game;
        m_sessions->createSession(8);
        wgaGameManager::s_setGameInterface(&game);
        m_sessions->loadSessionLevel(8, "Castle.sle", false);
        m_sessions->loadSessionLevel(8, "Keep.sle", true);
        amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
        m_sessions->loadSessionLevel(8, "", false);
        EXPECT_EQ(m_sessions->getSessionActiveLevel(8), 0u);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0], (Record{"loadLevel castle.sle", 0, 8}));
        EXPECT_EQ(records[1], (Record{"loadLevelFile keep.sle", 0, 8}));
        EXPECT_EQ(m_sessions->getDefaultSessionId(), 1000u);
    }

    TEST_F(Sessions, ToolsDefaultSessionIsTheCurrentViewOutputs)
    {
        EXPECT_EQ(m_sessions->getDefaultSessionId(), 0u);
        dreRenderManager::s_create();
        dreViewOutput output(14);
        dreRenderManager::s_instance->setCurrentViewOutput(&output);
        EXPECT_EQ(m_sessions->getDefaultSessionId(), 14u);
        dreRenderManager::s_destroy();
    }

    TEST_F(Sessions, UnknownIdsGiveZeroOrNull)
    {
        m_sessions->setSessionLevel(5, 9);
        EXPECT_EQ(m_sessions->getSessionRequestedLevel(5), 0u);
        m_sessions->createSession(5);
        m_sessions->setSessionLevel(5, 9);
        EXPECT_EQ(m_sessions->getSessionRequestedLevel(5), 9u);
        EXPECT_EQ(m_sessions->getSessionFrameTime(6), nullptr);
        EXPECT_EQ(m_sessions->getSessionFromLevel(12345u), nullptr);
        EXPECT_EQ(m_sessions->getSessionIdFromObject(nullptr), 0u);
        EXPECT_EQ(m_sessions->getMainSessionFrameTime(), nullptr);
        EXPECT_EQ(m_sessions->getSessionActiveLevel(6), 0u);
    }

    TEST_F(Sessions, TaskHooksNestInsideTheWaitersSession)
    {
        m_sessions->createSession(9);
        amaThreadSessionContext context(9);
        amaSessionManager::s_taskBeginHook();
        EXPECT_EQ(amaSessionManager::getThreadSessionDepth(), 2u);
        amaSessionManager::popThreadCurrentSessionContextID();
        EXPECT_EQ(amaSessionManager::getThreadCurrentSessionContextID(), 9u);
        amaSessionManager::pushThreadCurrentSessionContextID(9);
        amaSessionManager::s_taskEndHook();
        EXPECT_EQ(amaSessionManager::getThreadSessionDepth(), 1u);
        EXPECT_EQ(amaSessionManager::getThreadCurrentSession(), m_sessions->getSession(9));
    }
}
